#pragma once
// The ads backend of headless runs: tests and scripts decide what happens.
//
// Loads resolve on the next Update, filled or not as `fill` says, unless loads
// are held; held loads wait for ResolveLoads. A shown full-screen ad opens on
// the next Update and stays on screen until Close; Reward pays the rewarded ad
// on screen. Nothing depends on time, so runs are repeatable.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/ad_backend.h"

namespace engine::ads {

class HeadlessAdsBackend : public AdBackend {
 public:
  void Initialize(Callback done) override;
  void Load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request) override;
  void Show(const std::shared_ptr<AdSlot>& slot) override;

  void SetFill(bool on) { fill_ = on; }
  bool fill() const { return fill_; }
  void HoldLoads(bool hold) { hold_ = hold; }
  // Resolves the held loads (of one format, or all); returns how many.
  int ResolveLoads(bool filled, std::optional<AdFormat> format = std::nullopt);
  int PendingLoads(std::optional<AdFormat> format = std::nullopt) const;
  // The next Show of a full-screen ad fails with this message.
  void FailNextShow(std::string message) { fail_next_show_ = std::move(message); }

  // The full-screen ad on screen (shown and not yet closed); false when none.
  bool Close();
  bool Reward();
  bool Click();
  std::optional<AdFormat> OnScreen() const;

  int LoadCount(AdFormat format) const;
  int ShowCount(AdFormat format) const;
  const AdRequest* LastRequest(AdFormat format) const;
  int InitializeCount() const { return initialize_count_; }

 protected:
  void Advance(double now) override;

 private:
  struct PendingLoad {
    std::shared_ptr<AdSlot> slot;
  };
  std::shared_ptr<AdSlot> ScreenSlot() const;

  bool fill_ = false;
  bool hold_ = false;
  std::optional<std::string> fail_next_show_;
  std::vector<PendingLoad> pending_;
  std::shared_ptr<AdSlot> on_screen_;
  std::map<AdFormat, int> loads_;
  std::map<AdFormat, int> shows_;
  std::map<AdFormat, AdRequest> last_request_;
  int initialize_count_ = 0;
};

}  // namespace engine::ads
