/*
 * Queues load requests and answers them with posted events, so a run can be steered from outside.
 * Load puts the slot in pending_, and Advance or a direct ResolveLoads call turns queued slots
 * into Loaded or FailedToLoad. Show moves a loaded slot to on_screen_, where Close, Reward and
 * Click reach it through ScreenSlot.
 */
#include "engine/ads/headless_ads_backend.h"

#include <algorithm>

namespace engine::ads {

void HeadlessAdsBackend::Initialize(Callback done) {
  ++initialize_count_;
  PostInitialized(std::move(done));
}

void HeadlessAdsBackend::Load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request) {
  ++loads_[slot->format];
  last_request_[slot->format] = request;
  pending_.push_back({slot});
}

void HeadlessAdsBackend::Show(const std::shared_ptr<AdSlot>& slot) {
  // Counted before the checks, so failed shows are in ShowCount too.
  ++shows_[slot->format];
  auto fail = [&](std::string why) { Post(slot, AdEventKind::FailedToShow, std::move(why)); };
  if (fail_next_show_) {
    // The exchange empties the message, so just one show fails. The slot's loaded flag is
    // untouched, and the same ad can be shown again.
    fail(*std::exchange(fail_next_show_, std::nullopt));
    return;
  }
  if (!slot->loaded) return fail("the ad is not loaded");
  if (ScreenSlot()) return fail("another ad is on screen");
  slot->loaded = false;
  on_screen_ = slot;
  Post(slot, AdEventKind::Opening);
}

void HeadlessAdsBackend::Advance(double) {
  if (!hold_) ResolveLoads(fill_);
}

int HeadlessAdsBackend::ResolveLoads(bool filled, std::optional<AdFormat> format) {
  int count = 0;
  // Slots of other formats move to keep in their old order and become the new queue. With an
  // interstitial and a rewarded load pending, resolving Rewarded returns 1 and leaves the
  // interstitial.
  std::vector<PendingLoad> keep;
  for (PendingLoad& p : pending_) {
    if (format && p.slot->format != *format) {
      keep.push_back(std::move(p));
      continue;
    }
    ++count;
    if (filled)
      Post(p.slot, AdEventKind::Loaded);
    else
      Post(p.slot, AdEventKind::FailedToLoad, "No fill.");
  }
  pending_.swap(keep);
  return count;
}

int HeadlessAdsBackend::PendingLoads(std::optional<AdFormat> format) const {
  return static_cast<int>(std::count_if(pending_.begin(), pending_.end(),
                                        [&](const PendingLoad& p) { return !format || p.slot->format == *format; }));
}

// A destroyed slot counts as no ad, so destroying the ad on screen frees the screen without Close.
std::shared_ptr<AdSlot> HeadlessAdsBackend::ScreenSlot() const {
  return on_screen_ && !on_screen_->destroyed ? on_screen_ : nullptr;
}

bool HeadlessAdsBackend::Close() {
  auto slot = ScreenSlot();
  on_screen_.reset();
  if (!slot) return false;
  Post(slot, AdEventKind::Closed);
  return true;
}

bool HeadlessAdsBackend::Reward() {
  auto slot = ScreenSlot();
  if (!slot || slot->format != AdFormat::Rewarded) return false;
  Post(slot, AdEventKind::EarnedReward, {}, engine::ads::Reward{"Reward", 1});
  return true;
}

bool HeadlessAdsBackend::Click() {
  auto slot = ScreenSlot();
  if (!slot) return false;
  Post(slot, AdEventKind::LeftApplication);
  return true;
}

std::optional<AdFormat> HeadlessAdsBackend::OnScreen() const {
  if (auto slot = ScreenSlot()) return slot->format;
  return std::nullopt;
}

int HeadlessAdsBackend::LoadCount(AdFormat format) const {
  auto it = loads_.find(format);
  return it == loads_.end() ? 0 : it->second;
}

int HeadlessAdsBackend::ShowCount(AdFormat format) const {
  auto it = shows_.find(format);
  return it == shows_.end() ? 0 : it->second;
}

// The pointer leads into the map: the next Load of that format overwrites the request it shows.
const AdRequest* HeadlessAdsBackend::LastRequest(AdFormat format) const {
  auto it = last_request_.find(format);
  return it == last_request_.end() ? nullptr : &it->second;
}

}  // namespace engine::ads
