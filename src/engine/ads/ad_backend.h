#pragma once
// Where the ads layer's requests go: the desktop simulation, the headless
// backend that tests and scripts drive, or (on a phone) the real network.
//
// Backends never call the game back from inside a request: they post events,
// and Update delivers them, in the order posted, once a frame. That is how a
// real ads SDK behaves (callbacks come later, on the main thread), and it keeps
// handlers free to destroy or replace the ad that raised the event.
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_request.h"
#include "engine/ads/ad_slot.h"
#include "engine/callback.h"

namespace engine::ads {

class AdBackend {
 public:
  virtual ~AdBackend() = default;

  // Completes from a later Update; `done` then runs.
  virtual void Initialize(Callback done) = 0;
  virtual void Load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request) = 0;
  // Full-screen formats. The slot is no longer loaded once shown.
  virtual void Show(const std::shared_ptr<AdSlot>& slot) = 0;
  virtual float ScreenDpi() const { return 160; }

  // Called by the ad objects when they are made.
  std::shared_ptr<AdSlot> NewSlot(AdFormat format, std::string unit_id, AdSize size, AdPosition position);
  // Ad objects still alive, oldest first (for renderers and tests).
  std::vector<std::shared_ptr<AdSlot>> LiveSlots() const;

  // Advances the backend's timers, then delivers every event posted so far.
  void Update(double now);
  double now() const { return now_; }

  bool isInitialized() const { return initialized_; }
  bool pauseOnBackground = false;  // the other mobile platform's option; kept, not acted on

 protected:
  virtual void Advance(double /*now*/) {}
  void Post(const std::shared_ptr<AdSlot>& slot, AdEventKind kind, std::string message = {}, Reward reward = {});
  void PostInitialized(Callback done);

 private:
  struct Pending {
    std::shared_ptr<AdSlot> slot;
    AdEventKind kind = AdEventKind::Loaded;
    std::string message;
    Reward reward;
    Callback initialized;
  };
  void Deliver(Pending& event);

  std::vector<Pending> queue_;
  std::vector<std::weak_ptr<AdSlot>> slots_;
  std::uint64_t next_id_ = 1;
  double now_ = 0;
  bool initialized_ = false;
};

}  // namespace engine::ads
