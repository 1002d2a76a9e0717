/*
 * Keeps activation consistent over the object tree: an object is active only while it and its
 * ancestors are all switched on. A change of that state goes to the object's components first and
 * then down to its children, with the engine running the hooks. New components are given their
 * owner here and then registered with the engine.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/engine.h"

namespace engine {

GameObject::GameObject(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o;
       o = o->transform_ && o->transform_->parent_ ? o->transform_->parent_->game_object_ : nullptr)
    if (!o->active_self_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == active_self_) return;
  // Must be read before the flag changes. Under an inactive parent the state is false before and
  // after, so nothing is propagated.
  const bool was = activeInHierarchy();
  active_self_ = active;
  PropagateActivation(was);
}

void GameObject::PropagateActivation(bool was_active) {
  const bool now = activeInHierarchy();
  if (was_active == now || destroyed_) return;
  // Children follow their parent; a child that is inactive itself stays unchanged.
  if (now) {
    for (const auto& c : components_) engine_->Activate(c.get());
  } else {
    // Routines of components on an inactive object end at their next resume.
    for (const auto& c : components_) engine_->Deactivate(c.get());
  }
  // The same was_active fits these children: with their own flag on, they shared this object's
  // state before the change. ChildObjects() returns a copy, so a hook that alters the child list
  // leaves this loop's iterators valid.
  for (GameObject* child : ChildObjects())
    if (child->active_self_) child->PropagateActivation(was_active);
}

void GameObject::AttachComponent(std::shared_ptr<Component> component) {
  component->game_object_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  engine_->Register(raw);
}

std::vector<GameObject*> GameObject::ChildObjects() const {
  std::vector<GameObject*> out;
  out.reserve(transform_->children().size());
  for (Transform* t : transform_->children()) out.push_back(t->gameObject());
  return out;
}

GameObject* GameObject::FindChild(const std::string& name, bool include_inactive) const {
  for (GameObject* child : ChildObjects()) {
    if (child->destroyed_ || (!include_inactive && !child->active_self_)) continue;
    if (child->name_ == name) return child;
    if (GameObject* deeper = child->FindChild(name, include_inactive)) return deeper;
  }
  return nullptr;
}

}  // namespace engine
