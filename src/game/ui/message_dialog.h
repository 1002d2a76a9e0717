#pragma once
// MessageDialog: the dialog at "Dialog/DialogMessage", a question with two
// answers. Set up with a DialogMessageParam: the question and the captions,
// and what "yes" does. Either answer closes the dialog; "yes" runs its
// callback first. Without a parameter of that type it shows its template's
// text and "yes" only closes.
#include <string>

#include "engine/callback.h"
#include "game/ui/base_dialog.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace tombeck {

class DialogMessageParam : public DialogParam {
 public:
  std::string message;
  std::string yes = "Yes";
  std::string no = "No";
  engine::Callback onYes;
};

class MessageDialog : public BaseDialog {
 public:
  // Template-set.
  engine::Text* _txt_Message = nullptr;
  engine::Button* btn_Yes = nullptr;
  engine::Button* btn_Close = nullptr;  // "no"

  void OnSetup(std::shared_ptr<DialogParam> param) override;
  void Answer(bool yes);

 protected:
  void Start() override;

 private:
  engine::Callback onYes_;
};

}  // namespace tombeck
