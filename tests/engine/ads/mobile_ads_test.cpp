/*
 * Checks what game code may rely on from the ads API, by running ad objects against two
 * interchangeable backends. The headless one is scripted by the test, which decides when loads
 * fill and when an ad pays or closes; the desktop one runs on delays, a fill rate and countdowns.
 * Both are installed through the process-wide MobileAds, so each fixture removes its backend when
 * it is destroyed. Ad calls change state at once, but handlers run from MobileAds::Update, so a
 * test has to advance its clock before it looks at events. Adaptive banner heights are checked
 * separately, without a backend.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ads_script.h"
#include "engine/ads/banner_view.h"
#include "engine/ads/headless_ads_backend.h"
#include "engine/ads/interstitial_ad.h"
#include "engine/ads/mobile_ads.h"
#include "engine/ads/rewarded_ad.h"
#include "platform/ads/desktop_ads_backend.h"

using namespace engine::ads;

namespace {

// Keeps its own pointer to the installed backend, so a test can both use the public ad objects and
// play the part of the ad network.
class HeadlessAds : public ::testing::Test {
 protected:
  HeadlessAds() : backend(std::make_shared<HeadlessAdsBackend>()) { MobileAds::SetBackend(backend); }
  ~HeadlessAds() override { MobileAds::SetBackend(nullptr); }

  // Advances the clock by a sixtieth of a second and delivers what is queued. The clock lives in
  // the fixture, so time never runs backwards within a test.
  void Frame() { MobileAds::Update(now += 1.0 / 60); }

  std::shared_ptr<HeadlessAdsBackend> backend;
  double now = 0;
  std::vector<std::string> seen;
};

TEST_F(HeadlessAds, EventsArriveOnTheNextUpdateNeverInsideTheCall) {
  bool ready = false;
  MobileAds::Initialize([&](const InitializationStatus&) { ready = true; });
  EXPECT_FALSE(ready);
  Frame();
  EXPECT_TRUE(ready);
  EXPECT_TRUE(MobileAds::IsInitialized());

  backend->SetFill(true);
  InterstitialAd ad("unit-inter");
  ad.OnAdLoaded.Add([&] { seen.push_back("loaded"); });
  ad.LoadAd(AdRequest{});
  EXPECT_FALSE(ad.IsLoaded());
  EXPECT_TRUE(seen.empty());
  Frame();
  EXPECT_TRUE(ad.IsLoaded());
  EXPECT_EQ(seen, std::vector<std::string>{"loaded"});

  ad.OnAdOpening.Add([&] { seen.push_back("opening"); });
  ad.OnAdClosed.Add([&] { seen.push_back("closed"); });
  ad.Show();
  // No Frame has run since Show: the ad is used up inside the call, while its opening event still
  // waits for the next update.
  EXPECT_FALSE(ad.IsLoaded()) << "a shown interstitial is used up";
  EXPECT_EQ(backend->OnScreen(), AdFormat::Interstitial);
  Frame();
  EXPECT_TRUE(backend->Close());
  EXPECT_FALSE(backend->Close()) << "nothing left on screen";
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(HeadlessAds, FillOffFailsEveryLoadWithAMessage) {
  // SetFill is not called here, so the test also relies on a new headless backend refusing loads.
  BannerView banner("unit-banner", AdSize::Banner(), AdPosition::TopRight);
  std::string message;
  banner.OnAdFailedToLoad.Add([&](const AdErrorEventArgs& e) { message = e.Message; });
  banner.LoadAd(AdRequest{});
  Frame();
  EXPECT_FALSE(banner.IsLoaded());
  EXPECT_FALSE(message.empty());
}

TEST_F(HeadlessAds, HandlerMayDestroyTheAdThatRaisedTheEvent) {
  backend->SetFill(true);
  auto ad = std::make_unique<InterstitialAd>("unit-inter");
  int after = 0;
  // This handler destroys the ad while that ad's own handlers are being run. Raising an event must
  // therefore not depend on the ad, or on a list inside it, surviving the first handler. Both
  // lambdas refer only to locals of the test, so the second one is still valid.
  ad->OnAdLoaded.Add([&] { ad.reset(); });
  ad->OnAdLoaded.Add([&] { ++after; });
  ad->LoadAd(AdRequest{});
  Frame();
  EXPECT_EQ(ad, nullptr);
  EXPECT_EQ(after, 1) << "handlers added before the destroy still run";

  auto late = std::make_unique<RewardedAd>("unit-reward");
  int events = 0;
  late->OnAdLoaded.Add([&] { ++events; });
  late->LoadAd(AdRequest{});
  // Destroyed between the request and the update that would have delivered its result, so the
  // pending event has to be discarded.
  late->Destroy();
  Frame();
  EXPECT_EQ(events, 0) << "a destroyed ad hears nothing";
  EXPECT_FALSE(late->IsLoaded());
}

TEST_F(HeadlessAds, RewardedShowFailsUntilLoadedAndPaysOnlyWhenTold) {
  RewardedAd ad("unit-reward");
  ad.OnAdFailedToShow.Add([&](const AdErrorEventArgs&) { seen.push_back("failed to show"); });
  ad.OnAdOpening.Add([&] { seen.push_back("opening"); });
  ad.OnUserEarnedReward.Add([&](const Reward&) { seen.push_back("reward"); });
  ad.OnAdClosed.Add([&] { seen.push_back("closed"); });
  // Nothing is loaded yet, so this must end in a failed-to-show event. The backend counts it all
  // the same, which is why ShowCount is 2 at the end while LoadCount is 1.
  ad.Show();
  Frame();
  EXPECT_EQ(seen, std::vector<std::string>{"failed to show"});

  backend->HoldLoads(true);
  backend->SetFill(true);
  ad.LoadAd(AdRequest{});
  Frame();
  EXPECT_FALSE(ad.IsLoaded()) << "held loads wait";
  EXPECT_EQ(backend->PendingLoads(AdFormat::Rewarded), 1);
  // Resolving another format reports 0 and must leave the rewarded load waiting, as the next line
  // then resolves exactly one.
  EXPECT_EQ(backend->ResolveLoads(true, AdFormat::Banner), 0);
  EXPECT_EQ(backend->ResolveLoads(true, AdFormat::Rewarded), 1);
  Frame();
  ASSERT_TRUE(ad.IsLoaded());

  ad.Show();
  Frame();
  // Reward and close are queued within the same frame, so the final list also proves that one
  // update delivers events in the order they were raised.
  EXPECT_TRUE(backend->Reward());
  EXPECT_TRUE(backend->Close());
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"failed to show", "opening", "reward", "closed"}));
  EXPECT_EQ(backend->ShowCount(AdFormat::Rewarded), 2);
  EXPECT_EQ(backend->LoadCount(AdFormat::Rewarded), 1);
}

TEST_F(HeadlessAds, ScriptCommands) {
  backend->SetFill(true);
  RewardedAd ad("unit-reward");
  int rewards = 0;
  ad.OnUserEarnedReward.Add([&](const Reward&) { ++rewards; });
  ad.LoadAd(AdRequest{});
  Frame();
  ad.Show();
  Frame();

  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // The order matters, because the commands share one backend with a rewarded ad on screen. The
  // first reward and close succeed; the same words fail afterwards because the ad has gone. The
  // last row turns fill back on, which is checked after the loop.
  const Case cases[] = {
      {{"fill", "off"}, true},    {{"reward"}, true},  {{"close"}, true},
      {{"close"}, false},         {{"reward"}, false}, {{"fill"}, false},
      {{"fill", "maybe"}, false}, {{"open"}, false},   {{"fill", "on"}, true},
  };
  for (const Case& c : cases) {
    // An empty string means success; otherwise the text is the error.
    std::string error = RunAdsCommand(c.args);
    EXPECT_EQ(error.empty(), c.ok) << c.args[0] << ": " << error;
  }
  Frame();
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(backend->fill());

  // With a different backend installed, the command has to answer with a message naming the
  // headless one.
  MobileAds::SetBackend(std::make_shared<DesktopAdsBackend>());
  EXPECT_NE(AdsClose().find("headless"), std::string::npos);
}

TEST_F(HeadlessAds, RequestKeepsWhatTheBuilderWasGivenInOrder) {
  AdRequest request = AdRequest::Builder()
                          .AddTestDevice("one")
                          .AddTestDevice("two")
                          .AddKeyword("game")
                          .SetGender(Gender::Male)
                          .SetBirthday({1985, 1, 1})
                          .TagForChildDirectedTreatment(false)
                          .AddExtra("color_bg", "9B30FF")
                          .Build();
  InterstitialAd ad("unit");
  ad.LoadAd(request);
  // Read without a Frame in between: the backend has the request as soon as LoadAd returns.
  const AdRequest* sent = backend->LastRequest(AdFormat::Interstitial);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->testDevices, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(sent->birthday, (Date{1985, 1, 1}));
  EXPECT_EQ(sent->tagForChildDirectedTreatment, false);
  EXPECT_FALSE(sent->Empty());
  EXPECT_TRUE(AdRequest{}.Empty());
}

class DesktopAds : public ::testing::Test {
 protected:
  // May be called several times in one test. Each call installs a fresh backend, but the clock
  // runs on from where it was.
  void Use(DesktopAdsSettings settings) {
    backend = std::make_shared<DesktopAdsBackend>(settings);
    MobileAds::SetBackend(backend);
  }
  ~DesktopAds() override { MobileAds::SetBackend(nullptr); }
  void RunFor(double seconds) {
    // The small margin in the loop absorbs rounding. Eight steps of 0.1 add up to slightly less
    // than 0.8, so without it RunFor(0.8) would take a ninth step and end near 0.9.
    const double end = now + seconds;
    while (now < end - 1e-9) MobileAds::Update(now += 0.1);
  }
  std::shared_ptr<DesktopAdsBackend> backend;
  double now = 0;
};

TEST_F(DesktopAds, LoadsFillAfterTheDelayAtTheFillRate) {
  Use({.fillRate = 1.0, .loadDelaySeconds = 1.0});
  InterstitialAd full("unit");
  full.LoadAd(AdRequest{});
  RunFor(0.8);
  EXPECT_FALSE(full.IsLoaded());
  RunFor(0.4);
  EXPECT_TRUE(full.IsLoaded());

  Use({.fillRate = 0.0, .loadDelaySeconds = 0.5});
  InterstitialAd none("unit");
  bool failed = false;
  none.OnAdFailedToLoad.Add([&](const AdErrorEventArgs&) { failed = true; });
  none.LoadAd(AdRequest{});
  RunFor(1.0);
  EXPECT_TRUE(failed);

  // The fixed seed makes the draw repeatable. At one half, 200 loads should fill about 100 times
  // with a standard deviation near 7, so 60 and 140 leave more than five deviations on either
  // side.
  Use({.fillRate = 0.5, .loadDelaySeconds = 0, .seed = 7});
  int filled = 0;
  std::vector<std::unique_ptr<InterstitialAd>> ads;
  for (int i = 0; i < 200; ++i) {
    ads.push_back(std::make_unique<InterstitialAd>("unit"));
    ads.back()->OnAdLoaded.Add([&] { ++filled; });
    ads.back()->LoadAd(AdRequest{});
  }
  RunFor(0.2);
  EXPECT_GT(filled, 60);
  EXPECT_LT(filled, 140);
}

TEST_F(DesktopAds, InterstitialPlaceholderClosesOnlyAfterItsCountdown) {
  Use({.fillRate = 1.0, .loadDelaySeconds = 0, .countdownSeconds = 3});
  InterstitialAd ad("unit-inter");
  int closed = 0;
  ad.OnAdClosed.Add([&] { ++closed; });
  ad.LoadAd(AdRequest{});
  RunFor(0.1);
  ad.Show();
  RunFor(1.0);
  EXPECT_TRUE(backend->Placeholder().active);
  EXPECT_EQ(backend->Placeholder().format, AdFormat::Interstitial);
  // One second of three has passed, and the tolerance allows for one 0.1 step either way.
  EXPECT_NEAR(backend->Placeholder().secondsLeft, 2.0, 0.11);
  EXPECT_FALSE(backend->PressClose());
  RunFor(2.1);
  EXPECT_TRUE(backend->Placeholder().canClose);
  EXPECT_TRUE(backend->PressClose());
  // The placeholder disappears at once, but the closed event needs one more update.
  EXPECT_FALSE(backend->Placeholder().active);
  RunFor(0.1);
  EXPECT_EQ(closed, 1);
}

TEST_F(DesktopAds, RewardedPlaceholderPaysAtTheEndOfItsCountdownOnly) {
  Use({.fillRate = 1.0, .loadDelaySeconds = 0, .countdownSeconds = 2});
  // The countdown is 2 seconds: the first pass closes after 0.5 and earns nothing, the second
  // after 2.5 and earns once. Both passes must report the close.
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "watched" : "closed early");
    RewardedAd ad("unit-reward");
    int rewards = 0, closed = 0;
    ad.OnUserEarnedReward.Add([&](const Reward&) { ++rewards; });
    ad.OnAdClosed.Add([&] { ++closed; });
    ad.LoadAd(AdRequest{});
    RunFor(0.1);
    ad.Show();
    RunFor(wait ? 2.5 : 0.5);
    EXPECT_TRUE(backend->PressClose()) << "a rewarded ad can always be closed";
    RunFor(0.1);
    EXPECT_EQ(rewards, wait ? 1 : 0);
    EXPECT_EQ(closed, 1);
  }
}

TEST_F(DesktopAds, VisibleBannersAreListedForTheRenderer) {
  Use({});
  BannerView banner("unit-banner", AdSize::Banner(), AdPosition::Top);
  EXPECT_TRUE(backend->VisibleBanners().empty());
  // No ad was ever loaded: showing the view is enough to have it listed.
  banner.Show();
  banner.SetPosition(AdPosition::TopRight);
  ASSERT_EQ(backend->VisibleBanners().size(), 1u);
  EXPECT_EQ(backend->VisibleBanners()[0].position, AdPosition::TopRight);
  EXPECT_EQ(backend->VisibleBanners()[0].size, AdSize::Banner());
  banner.Hide();
  EXPECT_TRUE(backend->VisibleBanners().empty());
}

TEST(AdSizeTest, AnchoredAdaptiveHeightFollowsWidthWithinItsBounds) {
  struct Case {
    int width, screenHeight, height;
  };
  // The expected heights fit width × 50 / 320, limited to 15 % of the screen height and then kept
  // within 50 to 90. For 360 x 780 that is 56.25, giving 56; for 780 x 300 the limit is 45, which
  // the lower bound raises to 50.
  const Case cases[] = {
      {320, 640, 50},                    // the classic banner
      {360, 780, 56},                    // a common phone in portrait
      {411, 891, 64},   {200, 640, 50},  // never below 50
      {1280, 2000, 90},                  // never above 90
      {780, 360, 54},                    // landscape: 15 % of 360 dp
      {780, 300, 50},                    // ...but never below 50
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdSize::AnchoredAdaptive(c.width, c.screenHeight).height, c.height) << c.width << "x" << c.screenHeight;
}

}  // namespace
