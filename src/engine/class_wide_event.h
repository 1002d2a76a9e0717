#pragma once
// An event a class raises for all its instances, declared as a static member,
// whose listeners the running engine holds (engine::ClassWide): a listener
// added in one engine is never called from the next, and no one has to clear
// the event between them. Reads like the event itself:
//
//   static inline engine::ClassWideEvent<struct ShopShown, engine::Event<>> E_OnShow;
//   E_OnShow.Add([] { … });  E_OnShow.Invoke();
//
// The tag (a type of its own per event) keeps two events of one class apart.
#include <utility>

#include "engine/engine.h"
#include "engine/event.h"

namespace engine {

template <class Tag, class E>
class ClassWideEvent {
 public:
  using Listener = typename E::Listener;

  ListenerId Add(Listener listener) const { return Live().Add(std::move(listener)); }
  void Remove(ListenerId id) const { Live().Remove(id); }
  bool HasListeners() const { return Live().HasListeners(); }
  template <class... Args>
  void Invoke(Args&&... args) const {
    Live().Invoke(std::forward<Args>(args)...);
  }

 private:
  struct Slot {
    E event;
  };
  // The running engine's event.
  static E& Live() { return ClassWide<Slot>().event; }
};

}  // namespace engine
