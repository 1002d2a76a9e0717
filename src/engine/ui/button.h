#pragma once
// Button: runs its click listeners when a touch begins and ends on it, then
// plays one sound: "click", or the sound a listener answered the press with
// (`AnswerWith`, e.g. a refusal), so a press is never heard twice.
#include <string>

#include "engine/application.h"
#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;

  void OnPointerClick(const PointerEventData&) override {
    if (!IsInteractable()) return;
    std::string sound = "click";
    std::string* outer = answer_;
    answer_ = &sound;
    onClick.Invoke();
    answer_ = outer;
    Audio::Play(sound);
  }

  // Inside a click listener: the press is answered with `sound` instead of
  // the click. Outside one (a key doing a button's job) the sound plays now.
  static void AnswerWith(const std::string& sound) {
    if (answer_)
      *answer_ = sound;
    else
      Audio::Play(sound);
  }

 private:
  static inline std::string* answer_ = nullptr;
};

}  // namespace engine
