/*
 * Builds the dialog panels in code and registers one factory per row of kTitles. Each factory runs
 * when the manager instantiates its path, and returns a root that carries both the dialog and its
 * transition. The path is put together from the same folder constant and name function that
 * DialogManager uses, so the two sides agree.
 */
#include "game/ui/dialog_templates.h"

#include <string>
#include <utility>

#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/ui/base_dialog.h"
#include "game/ui/dialog_manager.h"

namespace tombeck {
namespace {

// DialogManager::Awake throws for a configured index without a template, so a dialog added to
// DialogConfig::indices needs a row here too.
const std::pair<DialogIndex, const char*> kTitles[] = {
    {DialogIndex::DialogEquip, "Equip"},     {DialogIndex::DialogAds, "Free Gold"},
    {DialogIndex::DialogMessage, "Message"}, {DialogIndex::DialogUnlock, "Unlock"},
    {DialogIndex::DialogPause, "Paused"},    {DialogIndex::DialogSetting, "Settings"},
    {DialogIndex::DialogEnd, "Well Done"},   {DialogIndex::DialogUpdate, "Update Available"},
};

engine::GameObject* CreateDialog(DialogIndex index, const std::string& title, engine::Transform* parent) {
  using engine::UiLayout;
  engine::Image* panel =
      engine::CreateImage(DialogIndexName(index), parent, UiLayout::At({0.5f, 0.5f}, {0, 0}, {640, 400}),
                          glm::vec4(0.16f, 0.18f, 0.22f, 0.96f), "panel");
  engine::GameObject* root = panel->gameObject();
  auto* animation = root->AddComponent<BaseDialogAnimation>();
  auto* dialog = root->AddComponent<BaseDialog>();
  dialog->index = index;
  // The transition is required for showing and hiding, so it is linked here before the manager
  // sees the dialog.
  dialog->baseDialogAnimation = animation;

  engine::Text* caption =
      engine::CreateText("_txt_Title", root->transform(), UiLayout::At({0.5f, 1}, {0, -30}, {600, 70}), title, 40);
  caption->color = glm::vec4(1);
  engine::Button* close =
      engine::CreateButton("btn_Close", root->transform(), UiLayout::At({0.5f, 0}, {0, 30}, {240, 80}), "Close");
  // Captures only the index and looks the manager up on each press, so the button does nothing
  // when there is no manager.
  close->onClick.Add([index] {
    if (DialogManager* manager = DialogManager::Instance()) manager->HideDialog(index);
  });
  return root;
}

}  // namespace

void RegisterDialogTemplates(engine::ResourceRegistry& registry) {
  for (const auto& [index, title] : kTitles) {
    registry.RegisterTemplate(DialogManager::kTemplateFolder + DialogIndexName(index),
                              [index = index, title = std::string(title)](engine::Transform* parent) {
                                return CreateDialog(index, title, parent);
                              });
  }
}

}  // namespace tombeck
