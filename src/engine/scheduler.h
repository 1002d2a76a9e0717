#pragma once
// The engine's routine runner and delayed calls. Both end what a destroyed
// component owned.
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Component;
struct TimeState;

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineId Start(Component* owner, Routine routine, const TimeState& time);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineId id) const;

  // Resumes the routines whose wait is over; EndOfFrame waits only when end_of_frame.
  void Resume(const TimeState& time, bool end_of_frame);
  void Clear();
  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* owner_raw;
    std::uint64_t id;
    bool stopped = false;
  };
  bool Ready(const Entry& e, const TimeState& time, bool end_of_frame) const;
  // Runs the routine to its next wait; false when it has finished.
  bool Advance(Entry& e, const TimeState& time);
  void Compact();

  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
  int depth_ = 0;
};

class DelayedCalls {
 public:
  void Add(Component* owner, std::string name, double due, Callback call);
  void Cancel(const Component* owner, const std::string& name);
  void CancelAll(const Component* owner);
  bool Has(const Component* owner, const std::string& name) const;
  void Run(double now);
  void Clear() { calls_.clear(); }

 private:
  struct Call {
    Ref<Component> owner;
    const Component* owner_raw;
    std::string name;
    double due;
    Callback call;
    bool cancelled = false;
  };
  std::vector<Call> calls_;
};

}  // namespace engine
