/*
 * Declares the scene node and defines its component templates. Components are held in the order
 * they were added, and lookups walk that list with dynamic_cast, so asking for a base class also
 * finds classes derived from it. Searches below the object reach the children through its
 * transform. The component and transform headers come after the class because the template bodies
 * need the complete types, while the class itself needs only forward declarations.
 */
#pragma once
// GameObject: a named node of a scene with a transform, children and components.
// Objects are made and owned by the engine (Engine::CreateGameObject); other code
// holds raw pointers for the moment and Ref<GameObject> across frames.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
class Transform;
class Engine;

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  int scene() const { return scene_; }
  bool isDestroyed() const { return destroyed_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Depth-first search among the descendants (not this object) by name.
  GameObject* FindChild(const std::string& name, bool include_inactive = true) const;
  std::vector<GameObject*> ChildObjects() const;

 private:
  friend class Engine;
  friend class Transform;
  GameObject(Engine* engine, std::string name);
  void AttachComponent(std::shared_ptr<Component> component);
  // Calls OnEnable/OnDisable on the subtree after an activation change.
  void PropagateActivation(bool was_active);

  Engine* engine_;
  std::string name_;
  // This object's own switch; activeInHierarchy() combines it with those of the ancestors.
  bool active_self_ = true;
  bool destroyed_ = false;
  bool keep_across_loads_ = false;
  int scene_ = -1;
  Transform* transform_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/component.h"
#include "engine/transform.h"

namespace engine {

// The component is constructed before it has an owner, so its constructor cannot use the game
// object; AttachComponent sets that link. The returned pointer does not own the component.
template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto component = std::make_shared<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AttachComponent(std::move(component));
  return raw;
}

// Returns the first match in the order of adding, passing over components already marked
// destroyed.
template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
  return nullptr;
}

// Looks at this object first, then at each child's whole subtree before the next child. Unless
// include_inactive is set, an inactive object ends the search of its branch.
template <class T>
T* GameObject::GetComponentInChildren(bool include_inactive) const {
  if (!include_inactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (GameObject* child : ChildObjects())
    if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
  return nullptr;
}

// Results come in the same order as that search: with one match here and one in each of two
// children, the list is this object's, the first child's, the second child's.
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool include_inactive) const {
  std::vector<T*> out;
  if (!include_inactive && !activeInHierarchy()) return out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
  for (GameObject* child : ChildObjects()) {
    auto sub = child->GetComponentsInChildren<T>(include_inactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

}  // namespace engine
