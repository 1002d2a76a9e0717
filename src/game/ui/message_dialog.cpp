/*
 * Fills a yes/no dialog from its parameter and holds the "yes" callback until an answer comes.
 * Answer takes the callback out, hides the dialog and only then runs it.
 */
#include "game/ui/message_dialog.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/dialog_manager.h"

namespace tombeck {
namespace {

void SetCaption(engine::Button* button, const std::string& caption) {
  if (!button) return;
  if (auto* text = button->gameObject()->GetComponentInChildren<engine::Text>(true)) text->text = caption;
}

}  // namespace

void MessageDialog::Start() {
  if (btn_Yes) btn_Yes->onClick.Add([this] { Answer(true); });
}

void MessageDialog::OnSetup(std::shared_ptr<DialogParam> param) {
  // Cleared before the type check, so a callback from an earlier setup cannot survive a missing or
  // different parameter.
  onYes_ = {};
  auto* message = dynamic_cast<DialogMessageParam*>(param.get());
  if (!message) return;
  if (_txt_Message) _txt_Message->text = message->message;
  SetCaption(btn_Yes, message->yes);
  SetCaption(btn_Close, message->no);
  onYes_ = message->onYes;
}

void MessageDialog::Answer(bool yes) {
  // Taken before the hide: a second press during the hide does nothing more.
  engine::Callback then = yes ? std::move(onYes_) : engine::Callback{};
  // On "no" this drops the callback unrun.
  onYes_ = {};
  if (DialogManager* manager = DialogManager::Instance()) manager->HideDialog(index);
  engine::Call(then);
}

}  // namespace tombeck
