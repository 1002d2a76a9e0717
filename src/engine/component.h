#pragma once
// Component: behaviour attached to a GameObject.
//
// Lifecycle, in the order the engine calls the hooks:
//   Awake        once, when the object is first active in the hierarchy (for a
//                scene or a template: after the whole batch is built and wired)
//   OnEnable     each time the component becomes enabled and active
//   Start        once, before the component's first Update
//   FixedUpdate  every fixed 0.02 s step of game time
//   Update       every frame
//   LateUpdate   every frame, after routines, delayed calls and tweens
//   OnDisable    each time it stops being enabled and active
//   OnDestroy    once, when the engine removes it (end of the frame of Destroy)
//   OnApplicationPause(bool), OnApplicationQuit
// Routines, delayed calls and tweens owned by a component end when it is destroyed.
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/callback.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Engine;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject* gameObject() const { return game_object_; }
  Transform* transform() const;
  const std::string& name() const;

  bool isEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Runs `routine` at once up to its first wait, then on later frames.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();
  bool IsRoutineRunning(RoutineId id) const;

  // Delayed call of an operation by its name, on game time.
  void Invoke(const std::string& method, float delay, Callback call);
  void CancelInvoke(const std::string& method);
  void CancelInvoke();
  bool IsInvoking(const std::string& method) const;

  // The simple class name (no namespace), as the pool and logs use it.
  std::string ClassName() const;

  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* game_object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_called_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;       // Destroy asked; removed at the end of the frame
};

// Simple class name of a run-time type, without namespace.
std::string SimpleTypeName(const std::type_info& type);

}  // namespace engine

#include "engine/game_object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
  return game_object_->GetComponent<T>();
}
}  // namespace engine
