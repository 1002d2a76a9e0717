#pragma once
// Button: runs its click listeners when a touch begins and ends on it, then
// answers the press with one sound: the one a listener answered it with
// (`AnswerWith`, e.g. a refusal); else, when the listeners played a sound of
// their own (a chime), that one; else "click". A press is never heard twice.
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
    std::string sound;
    std::string* outer = answer_;
    answer_ = &sound;
    const long before = Audio::PlayCount();
    onClick.Invoke();
    answer_ = outer;
    if (!sound.empty())
      Audio::Play(sound);
    else if (Audio::PlayCount() == before)
      Audio::Play("click");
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
