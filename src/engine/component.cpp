/*
 * Forwards a component's requests to the one running engine, which owns the routines and delayed
 * calls; the component keeps only its flags and a pointer to its object. Each request passes
 * `this` as the owner, so the engine can end that work when the component is destroyed. Enabling
 * and disabling go the same way, so that the hooks run in the engine's order. Class names come
 * from the run-time type.
 */
#include "engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/engine.h"

namespace engine {

Transform* Component::transform() const { return game_object_->transform(); }
const std::string& Component::name() const { return game_object_->name(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && game_object_ && game_object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  // Setting the same value again does nothing. The flag changes before the engine is called
  // because Activate reads it to decide on OnEnable.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Engine& engine = Engine::Instance();
  if (enabled)
    engine.Activate(this);
  else
    engine.Deactivate(this);
}

RoutineId Component::StartCoroutine(Routine routine) {
  Engine& engine = Engine::Instance();
  return engine.routines().Start(this, std::move(routine), engine.time());
}
void Component::StopCoroutine(RoutineId id) { Engine::Instance().routines().Stop(id); }
void Component::StopAllCoroutines() { Engine::Instance().routines().StopAll(this); }
bool Component::IsRoutineRunning(RoutineId id) const { return Engine::Instance().routines().IsRunning(id); }

void Component::Invoke(const std::string& method, float delay, Callback call) {
  Engine& engine = Engine::Instance();
  // The queue gets an absolute game time: at time 10 a delay of 2 is due at 12.
  engine.delayedCalls().Add(this, method, engine.time().time + delay, std::move(call));
}
void Component::CancelInvoke(const std::string& method) { Engine::Instance().delayedCalls().Cancel(this, method); }
void Component::CancelInvoke() { Engine::Instance().delayedCalls().CancelAll(this); }
bool Component::IsInvoking(const std::string& method) const {
  return Engine::Instance().delayedCalls().Has(this, method);
}

std::string Component::ClassName() const { return SimpleTypeName(typeid(*this)); }

std::string SimpleTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Keep the last scope of the outer name: "tombeck::ViewMgr" -> "ViewMgr".
  const auto angle = name.find('<');
  // Searching back from the '<' skips scopes inside template arguments:
  // "engine::Pool<tombeck::Item>" gives "Pool<tombeck::Item>".
  const auto scope = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

}  // namespace engine
