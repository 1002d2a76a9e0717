/*
 * An activity set here hides the engine's until null is set again.
 */
#include "engine/platform_bridge/platform_bridge.h"

#include "engine/engine.h"

namespace engine::platform_bridge {
namespace {
std::shared_ptr<Activity>& Current() {
  static std::shared_ptr<Activity> activity;
  return activity;
}
}  // namespace

std::shared_ptr<Activity> CurrentActivity() {
  if (Current()) return Current();
  // HasCurrent is asked first, so a call without an engine gives null.
  return Engine::HasCurrent() ? Engine::Instance().activity() : nullptr;
}

void SetCurrentActivity(std::shared_ptr<Activity> activity) { Current() = std::move(activity); }

}  // namespace engine::platform_bridge
