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
#include <memory>
#include <string>

#include "engine/debug_log.h"
#include "engine/engine.h"

namespace Varnholt::Base::DesignPattern {

template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (!instance()) instance() = std::make_unique<T>();
    return instance().get();
  }
  // Tests start from a clean slate.
  static void ResetForTests() { instance().reset(); }

 private:
  static std::unique_ptr<T>& instance() {
    static std::unique_ptr<T> value;
    return value;
  }
};

template <class T>
class SceneSingleton : public engine::Component {
 public:
  static T* Instance() {
    if (!instance) instance = engine::FindObjectOfType<T>();
    if (!instance) {
      engine::Debug::LogError(engine::SimpleTypeName(typeid(T)) + " == null.");
      return nullptr;
    }
    return instance.Get();
  }

 protected:
  static inline engine::Ref<T> instance;
};

template <class T>
class PersistentSingleton : public engine::Component {
 public:
  static T* Instance() {
    if (!instance) instance = engine::FindObjectOfType<T>();
    if (!instance) {
      engine::Debug::LogError(engine::SimpleTypeName(typeid(T)) + "== null.");
      return nullptr;
    }
    return instance.Get();
  }

 protected:
  // The creation hook: the first copy takes charge and survives scene loads;
  // a later copy destroys its whole object. Subclasses that override Awake
  // call ClaimInstance() first and stop if it returns false.
  bool ClaimInstance() {
    if (instance && instance.Get() != static_cast<T*>(this)) {
      engine::Destroy(gameObject());
      return false;
    }
    instance = static_cast<T*>(this);
    engine::DontDestroyOnLoad(gameObject());
    return true;
  }
  void Awake() override { ClaimInstance(); }

  static inline engine::Ref<T> instance;
};

}  // namespace Varnholt::Base::DesignPattern
