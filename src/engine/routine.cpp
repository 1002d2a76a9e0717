#include "engine/routine.h"

#include "engine/async_operation.h"
#include "engine/time.h"

namespace engine {

// The scheduler fills in `until` and `frame` from the clock when it next looks
// at the routine; here we only record what is being waited for.
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = {WaitKind::NextFrame, 0, Time::frameCount(), {}, {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
  wait = {WaitKind::EndOfFrame, 0, Time::frameCount(), {}, {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = {WaitKind::GameTime, Time::State().time + w.seconds, Time::frameCount(), {}, {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitRealtime w) {
  wait = {WaitKind::RealTime, Time::State().unscaledTime + w.seconds, Time::frameCount(), {}, {}};
  return {};
}
std::suspend_always Routine::promise_type::await_transform(const Until& u) {
  wait = {WaitKind::Condition, 0, Time::frameCount(), std::move(*u.fn), {}};
  delete u.fn;
  return {};
}
std::suspend_always Routine::promise_type::await_transform(const std::shared_ptr<AsyncOperation>& op) {
  wait = {WaitKind::Operation, 0, Time::frameCount(), {}, op};
  return {};
}

}  // namespace engine
