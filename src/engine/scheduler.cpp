/*
 * Runs coroutines and delayed calls on behalf of components. Start runs a routine at once up to
 * its first wait and keeps it only if it has more to do; Resume later tests each kept wait and
 * advances those that are over. Stopping only marks an entry, and Compact destroys the marked
 * coroutine frames once no routine is executing. DelayedCalls works alike: cancelling marks, and
 * Run erases at its end.
 */
#include "engine/scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/async_operation.h"
#include "engine/component.h"
#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  // A coroutine handle does not own its frame, so dropping an entry without destroy would leak it.
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine, const TimeState& time) {
  if (!routine.Valid()) return {};
  // Release takes the frame away from the Routine, whose destructor would otherwise destroy it
  // when Start returns.
  Entry e{routine.Release(), Ref<Component>(owner), owner, next_id_++};
  const std::uint64_t id = e.id;
  // A routine that ends before any wait still gets a nonzero id, but IsRunning is false for it
  // since it is never entered.
  if (!Advance(e, time)) {
    e.handle.destroy();
    return RoutineId{id};
  }
  entries_.push_back(std::move(e));
  return RoutineId{id};
}

bool RoutineScheduler::Advance(Entry& e, const TimeState&) {
  auto& promise = e.handle.promise();
  // Cleared so the last wait does not linger; the co_await reached next fills it in again.
  promise.wait = {};
  // Counts nested resumes, since a routine may start another from inside. While it is above 0,
  // Compact destroys nothing, so a frame is not freed while it executes.
  ++depth_;
  e.handle.resume();
  --depth_;
  // The promise caught the exception, so resume returned normally. It is rethrown here only to log
  // its message; the routine counts as finished and the others go on.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("Routine of ") + (e.owner ? e.owner->ClassName() : "?") + " failed: " + ex.what());
    } catch (...) {
      Debug::LogError("Routine failed with an unknown error");
    }
    return false;
  }
  return !e.handle.done();
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e.id == id.value) e.stopped = true;
  Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
  // The raw pointer is compared and never dereferenced, so this also works for an owner whose Ref
  // already reads as destroyed.
  for (auto& e : entries_)
    if (e.owner_raw == owner) e.stopped = true;
  Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id.value && !e.stopped; });
}

bool RoutineScheduler::Ready(const Entry& e, const TimeState& time, bool end_of_frame) const {
  const RoutineWait& w = e.handle.promise().wait;
  if (w.kind == WaitKind::EndOfFrame) return end_of_frame;
  // A wait begun in frame 10 is first tested in frame 11, even WaitSeconds{0}. EndOfFrame is
  // decided before this test, so it can end within the frame it began in.
  if (end_of_frame || time.frameCount <= w.frame) return false;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::GameTime:
      return time.time >= w.until;
    case WaitKind::RealTime:
      return time.unscaledTime >= w.until;
    case WaitKind::Condition:
      // An empty condition counts as fulfilled, as does a missing operation below.
      return !w.condition || w.condition();
    case WaitKind::Operation:
      return !w.operation || w.operation->isDone();
    case WaitKind::EndOfFrame:
      break;
  }
  return false;
}

void RoutineScheduler::Resume(const TimeState& time, bool end_of_frame) {
  // Routines started while we resume wait for their own turn on a later pass.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    if (entries_[i].stopped) continue;
    Component* owner = entries_[i].owner.Get();
    // Deactivating the object ends its routines for good; they do not continue when it is active
    // again.
    if (!owner || !owner->gameObject()->activeInHierarchy()) {
      entries_[i].stopped = true;
      continue;
    }
    bool ready = false;
    try {
      ready = Ready(entries_[i], time, end_of_frame);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("Routine condition of ") + owner->ClassName() + " failed: " + ex.what());
      entries_[i].stopped = true;
      continue;
    }
    if (!ready) continue;
    // Advance may start new routines and grow entries_; work on a copy of the handle.
    Entry current = entries_[i];
    const bool alive = Advance(current, time);
    // Indexed afresh because Advance may have reallocated the vector. The index still fits, as
    // entries are only appended while a routine runs.
    if (!alive) entries_[i].stopped = true;
  }
  Compact();
}

void RoutineScheduler::Compact() {
  if (depth_ > 0) return;  // a routine stopped itself from inside; tidy after it yields
  // The predicate also frees the frame, then clears the handle so no leftover element refers to
  // it.
  auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
    if (!e.stopped) return false;
    if (e.handle) e.handle.destroy();
    e.handle = {};
    return true;
  });
  entries_.erase(it, entries_.end());
}

void DelayedCalls::Add(Component* owner, std::string name, double due, Callback call) {
  calls_.push_back({Ref<Component>(owner), owner, std::move(name), due, std::move(call)});
}

void DelayedCalls::Cancel(const Component* owner, const std::string& name) {
  for (auto& c : calls_)
    if (c.owner_raw == owner && c.name == name) c.cancelled = true;
}

// Marks without erasing, so a callback can cancel during Run without shifting the entries being
// walked.
void DelayedCalls::CancelAll(const Component* owner) {
  for (auto& c : calls_)
    if (c.owner_raw == owner) c.cancelled = true;
}

bool DelayedCalls::Has(const Component* owner, const std::string& name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return !c.cancelled && c.owner_raw == owner && c.name == name; });
}

void DelayedCalls::Run(double now) {
  // Calls added by a callback lie beyond this count and wait for the next Run, even if already
  // due.
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count && i < calls_.size(); ++i) {
    if (calls_[i].cancelled || calls_[i].due > now) continue;
    // Marked before the call, so each runs once and, inside the callback, Has no longer reports it
    // and the same name can be added anew.
    calls_[i].cancelled = true;
    Component* owner = calls_[i].owner.Get();
    // A call falling due while its owner is inactive or disabled is dropped, not postponed.
    if (!owner || !owner->isActiveAndEnabled()) continue;
    Callback call = calls_[i].call;  // the call may add or cancel others
    try {
      engine::Call(call);
    } catch (const std::exception& ex) {
      Debug::LogError("Delayed call " + calls_[i].name + " failed: " + ex.what());
    }
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }), calls_.end());
}

}  // namespace engine
