/*
 * Builds the dialogs' widget trees in code and registers one builder for each row of a title
 * table. A builder runs when the registry instantiates its template: CreateDialog picks the
 * component type from the index, CreatePanel makes the shared root with transition and title, and
 * the buttons are added on top. Plain dialogs close through the DialogManager, the message dialog
 * answers through itself, and the pause dialog only receives its buttons in fields.
 */
#include "game/ui/dialog_templates.h"

#include <string>
#include <utility>

#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/ui/base_dialog.h"
#include "game/ui/dialog_manager.h"
#include "game/ui/message_dialog.h"
#include "game/ui/pause_dialog.h"
#include "game/ui/screen_style.h"

namespace tombeck {
namespace {

// Needs a row for each entry of DialogConfig::indices, because DialogManager throws at start-up
// when a template is missing. DialogMessage has an empty title since its question goes into
// _txt_Message.
const std::pair<DialogIndex, const char*> kTitles[] = {
    {DialogIndex::DialogEquip, "Equip"},   {DialogIndex::DialogAds, "Free Gold"},
    {DialogIndex::DialogMessage, ""},      {DialogIndex::DialogUnlock, "Unlock"},
    {DialogIndex::DialogPause, "Paused"},  {DialogIndex::DialogSetting, "Settings"},
    {DialogIndex::DialogEnd, "Well Done"}, {DialogIndex::DialogUpdate, "Update Available"},
};

// The panel every dialog shares: its transition and its title.
template <class Dialog>
Dialog* CreatePanel(DialogIndex index, const std::string& title, engine::Transform* parent, glm::vec2 size) {
  using engine::UiLayout;
  engine::Image* panel = engine::CreateImage(DialogIndexName(index), parent, UiLayout::At({0.5f, 0.5f}, {0, 0}, size),
                                             glm::vec4(0.16f, 0.18f, 0.22f, 0.96f), "panel");
  panel->GetComponent<engine::RectTransform>()->fitMargin = 10;
  engine::GameObject* root = panel->gameObject();
  auto* animation = root->AddComponent<BaseDialogAnimation>();
  auto* dialog = root->AddComponent<Dialog>();
  dialog->index = index;
  // BaseDialog requires a transition, so it is set here for every dialog type. The animation sits
  // on the panel's root and scales that rectangle, which takes the title and buttons along.
  dialog->baseDialogAnimation = animation;
  // The caption is 40 narrower than the panel: a 640 wide panel gets a 600 wide title, leaving 20
  // on either side.
  engine::Text* caption = engine::CreateText("_txt_Title", root->transform(),
                                             UiLayout::At({0.5f, 1}, {0, -30}, {size.x - 40, 70}), title, 40);
  caption->color = glm::vec4(1);
  return dialog;
}

engine::Button* DialogButton(const std::string& name, engine::Transform* parent, const engine::UiLayout& layout,
                             const std::string& caption, glm::vec4 color, glm::vec4 label) {
  engine::Button* button = engine::CreateButton(name, parent, layout, caption);
  // Colours are set on the parts the button factory made; a button without an image or a label
  // keeps its defaults there.
  if (auto* image = button->GetComponent<engine::Image>()) image->color = color;
  if (auto* text = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    text->color = label;
    text->fontSize = 36;
  }
  return button;
}

constexpr glm::vec4 kPlain{0.93f, 0.94f, 0.96f, 1};
constexpr glm::vec4 kDark{0.1f, 0.1f, 0.12f, 1};
constexpr glm::vec4 kDanger{0.75f, 0.2f, 0.18f, 1};
using screen_style::kPrimary;

void HideOnClose(engine::Button* close, DialogIndex index) {
  // Captures the index and looks the manager up on each press, so the button holds no pointer to a
  // manager and does nothing when there is none.
  close->onClick.Add([index] {
    if (DialogManager* manager = DialogManager::Instance()) manager->HideDialog(index);
  });
}

engine::GameObject* CreateDialog(DialogIndex index, const std::string& title, engine::Transform* parent) {
  using engine::UiLayout;
  if (index == DialogIndex::DialogMessage) {
    // A question and two answers: "no" on the left, "yes" (the one that
    // does something) on the right, in the colour of what it does.
    auto* dialog = CreatePanel<MessageDialog>(index, title, parent, {680, 380});
    engine::Transform* root = dialog->transform();
    dialog->_txt_Message =
        engine::CreateText("_txt_Message", root, UiLayout::At({0.5f, 1}, {0, -110}, {620, 120}), "", 34);
    dialog->_txt_Message->color = glm::vec4(1);
    // The two answers are 280 wide with centres at -155 and 155, so they span -295 to -15 and 15
    // to 295: a gap of 30 between them and 45 to each edge of the 680 wide panel.
    dialog->btn_Close =
        DialogButton("btn_Close", root, UiLayout::At({0.5f, 0}, {-155, 30}, {280, 96}), "No", kPlain, kDark);
    dialog->btn_Close->onClick.Add([dialog] { dialog->Answer(false); });
    dialog->btn_Yes =
        DialogButton("btn_Yes", root, UiLayout::At({0.5f, 0}, {155, 30}, {280, 96}), "Yes", kDanger, glm::vec4(1));
    return dialog->gameObject();
  }
  if (index == DialogIndex::DialogPause) {
    auto* dialog = CreatePanel<PauseDialog>(index, title, parent, {560, 520});
    engine::Transform* root = dialog->transform();
    // The three buttons step down by 120 and are 100 high, which leaves 20 between neighbours. No
    // handlers are attached here.
    dialog->btn_Close =
        DialogButton("btn_Close", root, UiLayout::At({0.5f, 1}, {0, -120}, {440, 100}), "Resume", kPrimary, kDark);
    dialog->btn_Settings =
        DialogButton("btn_Settings", root, UiLayout::At({0.5f, 1}, {0, -240}, {440, 100}), "Settings", kPlain, kDark);
    dialog->btn_Quit = DialogButton("btn_Quit", root, UiLayout::At({0.5f, 1}, {0, -360}, {440, 100}), "Quit to start",
                                    kDanger, glm::vec4(1));
    return dialog->gameObject();
  }
  // The remaining six dialogs are a bare BaseDialog, whose setup, show and hide hooks do nothing.
  auto* dialog = CreatePanel<BaseDialog>(index, title, parent, {640, 400});
  engine::Button* close =
      engine::CreateButton("btn_Close", dialog->transform(), UiLayout::At({0.5f, 0}, {0, 30}, {240, 80}), "Close");
  HideOnClose(close, index);
  return dialog->gameObject();
}

}  // namespace

void RegisterDialogTemplates(engine::ResourceRegistry& registry) {
  for (const auto& [index, title] : kTitles) {
    // The path must be composed just as DialogManager looks it up, for example
    // "Dialog/DialogPause". Index and title are copied into the builder because it can run long
    // after this loop has ended.
    registry.RegisterTemplate(DialogManager::kTemplateFolder + DialogIndexName(index),
                              [index = index, title = std::string(title)](engine::Transform* parent) {
                                return CreateDialog(index, title, parent);
                              });
  }
}

}  // namespace tombeck
