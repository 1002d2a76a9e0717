/*
 * Stands between a backend and the ad objects, holding the register of slots and the queue of
 * events. NewSlot hands out a shared slot and remembers it weakly; events are posted against that
 * slot, and Update takes the queue and passes each entry to Deliver, which brings the slot's flags
 * up to date and then calls its owner.
 */
#include "engine/ads/ad_backend.h"

#include <algorithm>

#include "engine/ads/ad_object.h"

namespace engine::ads {

std::shared_ptr<AdSlot> AdBackend::NewSlot(AdFormat format, std::string unit_id, AdSize size, AdPosition position) {
  auto slot = std::make_shared<AdSlot>();
  slot->id = next_id_++;
  slot->format = format;
  slot->unitId = std::move(unit_id);
  slot->size = size;
  slot->position = position;
  // Expired entries are swept here, where the list grows, since LiveSlots is const and only skips
  // them.
  std::erase_if(slots_, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
  slots_.push_back(slot);
  return slot;
}

std::vector<std::shared_ptr<AdSlot>> AdBackend::LiveSlots() const {
  std::vector<std::shared_ptr<AdSlot>> out;
  for (const auto& w : slots_)
    if (auto s = w.lock(); s && !s->destroyed) out.push_back(std::move(s));
  return out;
}

void AdBackend::Post(const std::shared_ptr<AdSlot>& slot, AdEventKind kind, std::string message, Reward reward) {
  queue_.push_back({slot, kind, std::move(message), std::move(reward), {}});
}

void AdBackend::PostInitialized(Callback done) {
  Pending p;
  p.initialized = done ? std::move(done) : Callback([] {});
  queue_.push_back(std::move(p));
}

void AdBackend::Update(double now) {
  now_ = now;
  Advance(now);
  // Events posted by the handlers below wait for the next Update.
  std::vector<Pending> events;
  // A handler that posts grows queue_, not the vector being walked, so the loop's references stay
  // valid.
  events.swap(queue_);
  for (Pending& e : events) Deliver(e);
}

void AdBackend::Deliver(Pending& e) {
  // An initialisation entry has no slot, so it must return before the slot is dereferenced.
  // PostInitialized replaces an empty callback with a no-op to keep this test true.
  if (e.initialized) {
    initialized_ = true;
    e.initialized();
    return;
  }
  AdSlot& slot = *e.slot;
  if (slot.destroyed) return;
  switch (e.kind) {
    case AdEventKind::Loaded:
      slot.loaded = true;
      break;
    case AdEventKind::FailedToLoad:
      slot.loaded = false;
      break;
    case AdEventKind::Opening:
      if (slot.format != AdFormat::Banner) slot.visible = true;
      break;
    case AdEventKind::Closed:
    case AdEventKind::FailedToShow:
      if (slot.format != AdFormat::Banner) slot.visible = false;
      break;
    case AdEventKind::EarnedReward:
    case AdEventKind::LeftApplication:
      break;
  }
  // The flags are set first, so a handler that calls IsLoaded sees the new state.
  if (slot.owner) slot.owner->Deliver(e.kind, AdErrorEventArgs{e.message}, e.reward);
}

}  // namespace engine::ads
