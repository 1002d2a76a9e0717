#pragma once
// The three singleton bases every manager of the game rests on.
//
// Singleton<T>           a plain object made on first access, never empty.
// SceneSingleton<T>      a component found by searching the loaded scenes on
//                        first access, and again once the found one is destroyed.
// PersistentSingleton<T> the same, but its object survives scene loads and a
//                        second copy removes its whole object when it is created.
//
// A missing scene singleton yields nullptr and the log line "<Class> == null."
// ("<Class>== null." for the persistent base: the texts differ on purpose, logs
// and tests rely on them).
//
// What the bases keep for their class (the plain object, the found component)
// is the running engine's (engine::ClassWide): it lives as long as that engine,
// and the next engine starts with none.
#include <memory>
#include <string>

#include "engine/debug_log.h"
#include "engine/engine.h"

namespace Varnholt::Base::DesignPattern {

template <class T>
class Singleton {
 public:
  static T* Instance() {
    std::unique_ptr<T>& instance = engine::ClassWide<Slot>().instance;
    if (!instance) instance = std::make_unique<T>();
    return instance.get();
  }

 private:
  struct Slot {
    std::unique_ptr<T> instance;
  };
};

template <class T>
class SceneSingleton : public engine::Component {
 public:
  static T* Instance() {
    engine::Ref<T>& found = instance();
    if (!found) found = engine::FindObjectOfType<T>();
    if (!found) {
      engine::Debug::LogError(engine::SimpleTypeName(typeid(T)) + " == null.");
      return nullptr;
    }
    return found.Get();
  }

 protected:
  // The component found last, empty once it is destroyed.
  static engine::Ref<T>& instance() { return engine::ClassWide<Slot>().instance; }

 private:
  struct Slot {
    engine::Ref<T> instance;
  };
};

template <class T>
class PersistentSingleton : public engine::Component {
 public:
  static T* Instance() {
    engine::Ref<T>& found = instance();
    if (!found) found = engine::FindObjectOfType<T>();
    if (!found) {
      engine::Debug::LogError(engine::SimpleTypeName(typeid(T)) + "== null.");
      return nullptr;
    }
    return found.Get();
  }

 protected:
  // The creation hook: the first copy takes charge and survives scene loads;
  // a later copy destroys its whole object. Subclasses that override Awake
  // call ClaimInstance() first and stop if it returns false.
  bool ClaimInstance() {
    engine::Ref<T>& found = instance();
    if (found && found.Get() != static_cast<T*>(this)) {
      engine::Destroy(gameObject());
      return false;
    }
    found = static_cast<T*>(this);
    engine::DontDestroyOnLoad(gameObject());
    return true;
  }
  void Awake() override { ClaimInstance(); }

  // The copy in charge, empty once it is destroyed.
  static engine::Ref<T>& instance() { return engine::ClassWide<Slot>().instance; }

 private:
  struct Slot {
    engine::Ref<T> instance;
  };
};

// The accessor of a manager that a lower folder drives through an interface of
// its own (the data API moving the build-mode controller's outline cube, the
// build code setting the HUD's finish-now price), where it cannot name the
// manager's class. The manager's class says once, when one is made, that it
// is the one behind I (ServedBy); Instance() is then that class's own
// Instance(), with its lookup, its cache and its log line, so the two never
// disagree on which object is meant. Until one is made in the running engine
// there is none to find, and the accessor's line is logged with I::kServedBy,
// the manager's class name, as that accessor would.
template <class I>
class SingletonInterface {
 public:
  static I* Instance() {
    if (Resolve resolve = engine::ClassWide<Slot>().resolve) return resolve();
    engine::Debug::LogError(std::string(I::kServedBy) + " == null.");
    return nullptr;
  }

 protected:
  // T derives from I and from SceneSingleton<T>.
  template <class T>
  static void ServedBy() {
    engine::ClassWide<Slot>().resolve = []() -> I* { return T::Instance(); };
  }

 private:
  using Resolve = I* (*)();
  struct Slot {
    Resolve resolve = nullptr;
  };
};

}  // namespace Varnholt::Base::DesignPattern
