#pragma once
// A pool of deactivated scene components, first in first out per class name.
// Objects of a class are kept only once CreatePooling has been asked for that
// class; before that, DestroyPooling destroys them. The pool is the running
// engine's: a new engine starts with none.
#include <deque>
#include <map>
#include <string>
#include <typeinfo>

#include "engine/engine.h"
#include "game/frame/base/singleton.h"

namespace Varnholt::Base::DesignPattern {

class PoolingObject : public Singleton<PoolingObject> {
 public:
  // Takes the earliest released object of `_Object`'s class, still inactive; the
  // caller activates and places it. Empty when none is pooled. Throws
  // std::bad_cast when the pooled object is not a T.
  template <class T>
  T* CreatePooling(T* _Object) {
    auto it = Pool().find(_Object->ClassName());
    if (it == Pool().end()) {
      Pool()[_Object->ClassName()];
      return nullptr;
    }
    auto& list = it->second;
    // An object destroyed while pooled (its scene was unloaded) is dropped, not handed out.
    while (!list.empty() && !list.front()) list.pop_front();
    if (list.empty()) return nullptr;
    engine::Component* pooled = list.front().Get();
    list.pop_front();
    T* typed = dynamic_cast<T*>(pooled);
    if (!typed) throw std::bad_cast();
    return typed;
  }

  template <class T>
  static void DestroyPooling(T* _Object) {
    auto it = Pool().find(_Object->ClassName());
    if (it == Pool().end()) {
      engine::Destroy(_Object->gameObject());
      return;
    }
    _Object->gameObject()->SetActive(false);
    it->second.push_back(engine::Ref<engine::Component>(_Object));
  }

 private:
  using PoolMap = std::map<std::string, std::deque<engine::Ref<engine::Component>>>;
  // One map for the class, shared by every instance: the running engine's.
  struct Slot {
    PoolMap dic_PoolingObjet;
  };
  static PoolMap& Pool() { return engine::ClassWide<Slot>().dic_PoolingObjet; }
};

}  // namespace Varnholt::Base::DesignPattern
