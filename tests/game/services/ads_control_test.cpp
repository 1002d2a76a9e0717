/*
 * Checks when AdsControl loads, shows or refuses ads, using a headless backend in place of a real
 * ad SDK. Init reads the stored app record into the provider, and frames then deliver the load,
 * open and close events that the tests trigger on the backend. An interstitial offer either shows
 * an ad and holds the caller's continuation until it closes, or runs the continuation at once.
 * Rewarded requests answer through a paid or a failed callback. Stored settings must therefore be
 * changed before Init, and time must be advanced to pass the interval between interstitials.
 */
#include "game/services/ads_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/headless_ads_backend.h"
#include "engine/ads/mobile_ads.h"
#include "engine/debug_log.h"
#include "engine/time.h"
#include "game/services/admob.h"
#include "game/services/services_fixture.h"

namespace {

using engine::ads::AdFormat;
using engine::ads::HeadlessAdsBackend;
using tombeck::Admob;
using tombeck::AdsControl;
using tombeck::AppInfor;

class AdsControlTest : public servicestest::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    backend = std::make_shared<HeadlessAdsBackend>();
    backend->SetFill(true);
    // The backend is set globally and must be in place before Init starts the SDK. TearDown clears
    // it so that the next test does not inherit this one.
    engine::ads::MobileAds::SetBackend(backend);
    ads = engine->CreateGameObject("AdsControl")->AddComponent<AdsControl>();
  }
  void TearDown() override {
    engine::ads::MobileAds::SetBackend(nullptr);
    ServicesFixture::TearDown();
  }

  // Init as the boot chain does; its callback must come at once.
  void Init(bool removed = false) {
    // The callback refers to this local counter, so it has to run before Init returns.
    int calls = 0;
    ads->Init(removed, [&] { ++calls; });
    ASSERT_EQ(calls, 1);
  }
  // Used after Init. The provider must be an Admob, because the result of the cast is dereferenced
  // directly.
  Admob& admob() { return *dynamic_cast<Admob*>(ads->provider()); }
  // Init, then frames until the SDK is ready and the first loads have filled.
  void InitAndLoad(bool removed = false) {
    Init(removed);
    Frame();
    Frame();
  }
  // Offers an interstitial and reports whether its continuation waited for a shown ad.
  bool OfferInterstitial(int* continuation_runs) {
    int before = *continuation_runs;
    ads->Show_Interstitial([continuation_runs] { ++*continuation_runs; });
    if (*continuation_runs > before) return false;
    Frame();
    EXPECT_EQ(backend->OnScreen(), AdFormat::Interstitial);
    EXPECT_TRUE(backend->Close());
    Frame();
    EXPECT_EQ(*continuation_runs, before + 1);
    Frame();  // the next interstitial loads
    return true;
  }

  std::shared_ptr<HeadlessAdsBackend> backend;
  AdsControl* ads = nullptr;
};

TEST_F(AdsControlTest, CheckIdReadsTheStoredRecordTrimmedWithAbsentFieldsFailing) {
  struct Case {
    // A pointer to a member, so one table can set different text fields of the record.
    std::string AppInfor::*field;
    std::string value;
    std::function<bool(const Admob&)> holds;
    const char* what;
  };
  // A delay that does not parse to a usable number falls back to 30 s. A switch is on only when
  // the trimmed text is exactly "1", so "true" and "01" both leave it off.
  const Case cases[] = {
      {&AppInfor::inter_delay, "abc", [](const Admob& a) { return a.DefaultTimeShow == 30.0f; }, "abc -> 30 s"},
      {&AppInfor::inter_delay, "12.5", [](const Admob& a) { return a.DefaultTimeShow == 12.5f; }, "12.5 -> 12.5 s"},
      {&AppInfor::inter_delay, " 7 ", [](const Admob& a) { return a.DefaultTimeShow == 7.0f; }, "trimmed"},
      {&AppInfor::inter_delay, "", [](const Admob& a) { return a.DefaultTimeShow == 30.0f; }, "absent -> 30 s"},
      {&AppInfor::inter_delay, "nan", [](const Admob& a) { return a.DefaultTimeShow == 30.0f; }, "nan -> 30 s"},
      {&AppInfor::admob_show_inter, " 1 ", [](const Admob& a) { return a.isShowInter; }, "\" 1 \" is on"},
      {&AppInfor::admob_show_inter, "true", [](const Admob& a) { return !a.isShowInter; }, "true is off"},
      {&AppInfor::admob_show_inter, "", [](const Admob& a) { return !a.isShowInter; }, "absent is off"},
      {&AppInfor::admob_show_banner, "0", [](const Admob& a) { return !a.isShowBanner && a.isShowInter; }, "banner"},
      {&AppInfor::admob_show_reward, "01", [](const Admob& a) { return !a.isShowReward; }, "01 is off"},
      {&AppInfor::inter_start, " 0 ", [](const Admob& a) { return a._timeShowInters == -1.0f; }, "0 -> -1"},
      {&AppInfor::inter_start, "1", [](const Admob& a) { return a._timeShowInters >= 0; }, "1 -> now"},
      {&AppInfor::inter_start, "", [](const Admob& a) { return a._timeShowInters >= 0; }, "absent is not 0"},
      {&AppInfor::admob_inter, "unit-x", [](const Admob& a) { return a.Anroid_App_Inter == "unit-x"; }, "unit id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied before the change and put back after the case. Without that, the banner row would
    // still find interstitials switched off by the rows before it.
    const std::string old = (*api->GetAppInfo()).*c.field;
    SetStored(c.field, c.value);
    // Runs again for each row on the same AdsControl, so every Init must read the record afresh.
    Init();
    EXPECT_TRUE(c.holds(admob()));
    SetStored(c.field, old);
  }
}

TEST_F(AdsControlTest, WithoutAStoredRecordTheInitialValuesStay) {
  auto document = nlohmann::json::parse(store->DocumentText());
  document.erase("appinfor");
  Store(document.dump());
  Start();
  Create();
  // The world was rebuilt by the calls above, so the helpers need ads to point to a component in
  // the new engine.
  ads = engine->CreateGameObject("AdsControl")->AddComponent<AdsControl>();
  ASSERT_EQ(api->GetAppInfo(), nullptr);
  Init();
  // The same value that a stored inter_start of "0" gives, which lets the first offer show.
  EXPECT_EQ(admob()._timeShowInters, -1.0f);
  EXPECT_EQ(admob().DefaultTimeShow, 30.0f);
  EXPECT_TRUE(admob().isShowInter);
  EXPECT_EQ(admob().Anroid_App_Inter, tombeck::ad_unit_settings::kInterstitial);
}

TEST_F(AdsControlTest, InterStartZeroAllowsAtOnceAndOneWaitsAFullInterval) {
  int runs = 0;
  SetStored(&AppInfor::inter_start, "0");
  InitAndLoad();
  EXPECT_TRUE(OfferInterstitial(&runs)) << "inter_start 0: the first attempt may show";

  Start();
  Create();
  ads = engine->CreateGameObject("AdsControl")->AddComponent<AdsControl>();
  SetStored(&AppInfor::inter_start, "1");
  InitAndLoad();
  // Shows that an ad is loaded, so the refusals below can come only from the interval.
  ASSERT_TRUE(ads->IsInterReady());
  EXPECT_FALSE(OfferInterstitial(&runs)) << "inter_start 1: refused right after start";
  RunFor(29.0);
  EXPECT_FALSE(OfferInterstitial(&runs)) << "still inside the interval";
  // 29 + 1.1 = 30.1 s since Init, just over the 30 s interval. The two refused offers in between
  // must not have restarted it.
  RunFor(1.1);
  EXPECT_TRUE(OfferInterstitial(&runs)) << "more than 30 s after ads were initialised";
}

TEST_F(AdsControlTest, BootAttemptStartsTheIntervalEvenWithoutAnAd) {
  int runs = 0;
  // The boot chain's offer comes in the frame of Init, before anything loaded.
  Init();
  // Nothing is loaded yet, so the continuation runs at once, but the attempt still counts as the
  // start of the interval.
  ads->Show_Interstitial([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  Frame();
  Frame();
  ASSERT_TRUE(ads->IsInterReady());
  RunFor(10);
  EXPECT_FALSE(OfferInterstitial(&runs));
  // 10 + 20.5 = 30.5 s after the boot attempt. Had the refused offer restarted the interval, only
  // 20.5 s would have passed and this one would fail too.
  RunFor(20.5);
  EXPECT_TRUE(OfferInterstitial(&runs));
  RunFor(10);
  EXPECT_FALSE(OfferInterstitial(&runs)) << "two attempts 10 s apart: the second goes on at once";
  EXPECT_EQ(backend->ShowCount(AdFormat::Interstitial), 1);
}

TEST_F(AdsControlTest, IntervalOfTwelveAndAHalfSeconds) {
  SetStored(&AppInfor::inter_delay, "12.5");
  InitAndLoad();
  int runs = 0;
  EXPECT_TRUE(OfferInterstitial(&runs));
  // 12.4 s plus the few frames the shown ad took is still under 12.5 s; the next 0.2 s goes past
  // it.
  RunFor(12.4);
  EXPECT_FALSE(OfferInterstitial(&runs));
  RunFor(0.2);
  EXPECT_TRUE(OfferInterstitial(&runs));
}

TEST_F(AdsControlTest, SwitchedOffInterstitialsNeverShow) {
  SetStored(&AppInfor::admob_show_inter, "true");
  InitAndLoad();
  int runs = 0;
  // The stored "true" does not count as on, so no ad shows, but the caller must still be let
  // through.
  EXPECT_FALSE(OfferInterstitial(&runs));
  EXPECT_EQ(runs, 1);
}

TEST_F(AdsControlTest, RemovedAdsRequestNothingButRewardedStillShow) {
  InitAndLoad(/*removed=*/true);
  RunFor(1);
  EXPECT_EQ(backend->LoadCount(AdFormat::Banner), 0);
  EXPECT_EQ(backend->LoadCount(AdFormat::Interstitial), 0);
  int runs = 0;
  ads->Show_Interstitial([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  // With ads removed there is no banner to measure, so the height is a fixed 50 instead of the 145
  // that a loaded banner gives in the banner test.
  EXPECT_EQ(ads->Return_Height_Banner_OnGame(), 50.0f);
  ads->Show_Banner_OnGame();

  int paid = 0, failed = 0;
  // Nothing is loaded at the first tap, so it fails and starts a load. The frame after it fills
  // that load, and the second tap can show the ad.
  ads->Func_Show_Reward([&] { ++paid; }, [&] { ++failed; });
  EXPECT_EQ(failed, 1) << "the first rewarded request always fails";
  Frame();
  ads->Func_Show_Reward([&] { ++paid; }, [&] { ++failed; });
  EXPECT_EQ(backend->OnScreen(), AdFormat::Rewarded);
  Frame();
  backend->Reward();
  backend->Close();
  Frame();
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(failed, 1);
}

TEST_F(AdsControlTest, TwoGiftTapsBeforeALoadFailTwiceAndLoadOnce) {
  InitAndLoad();
  int failed = 0;
  ads->Func_Show_Reward({}, [&] { ++failed; });
  // The first load is still running, so this tap fails without requesting another one.
  ads->Func_Show_Reward({}, [&] { ++failed; });
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(backend->LoadCount(AdFormat::Rewarded), 1);
  EXPECT_TRUE(backend->LastRequest(AdFormat::Rewarded)->Empty()) << "rewarded ads load with an empty request";
}

TEST_F(AdsControlTest, RewardedEventsPayOnlyOnTheRewardAndLoadTheNextAtOpening) {
  InitAndLoad();
  int paid = 0, failed = 0;
  auto tap = [&] { ads->Func_Show_Reward([&] { ++paid; }, [&] { ++failed; }); };
  tap();
  Frame();
  tap();
  Frame();  // opening: the next rewarded ad is requested while this one shows
  EXPECT_EQ(backend->LoadCount(AdFormat::Rewarded), 2);
  // The provider already holds the next ad by now, so the reward has to be tied to the ad on
  // screen and not to the latest one loaded.
  backend->Reward();
  backend->Close();
  Frame();
  EXPECT_EQ(paid, 1) << "the reward of the ad on screen arrives although the next one replaced it";

  tap();    // the next one filled meanwhile
  Frame();  // opening: the third load is requested
  // The third load was requested but not yet answered, so switching the fill off here makes it
  // fail in the next frame.
  backend->SetFill(false);
  backend->Close();  // closed without the reward
  Frame();           // the third load fails
  EXPECT_EQ(paid, 1);
  // Still 1 from the very first tap: closing an ad early calls neither the paid nor the failed
  // callback.
  EXPECT_EQ(failed, 1);

  tap();  // nothing loaded and no load running: this tap requests again
  EXPECT_EQ(failed, 2);
  // The four loads are the first tap, the two openings, and this tap.
  EXPECT_EQ(backend->LoadCount(AdFormat::Rewarded), 4);
}

TEST_F(AdsControlTest, LoadedRewardedAdSwitchedOffOnlyFails) {
  SetStored(&AppInfor::admob_show_reward, "0");
  InitAndLoad();
  int paid = 0, failed = 0;
  ads->Func_Show_Reward([&] { ++paid; }, [&] { ++failed; });
  Frame();
  ads->Func_Show_Reward([&] { ++paid; }, [&] { ++failed; });
  EXPECT_EQ(failed, 2);
  // The switch is checked at showing, not at loading: the first tap still requests an ad, and the
  // second finds it loaded but may not show it.
  EXPECT_EQ(backend->LoadCount(AdFormat::Rewarded), 1) << "loaded but off: no new request";
  EXPECT_EQ(backend->ShowCount(AdFormat::Rewarded), 0);
}

TEST_F(AdsControlTest, ContinuationRunsExactlyOnceWhateverTheAdDoes) {
  InitAndLoad();
  int runs = 0;
  // The show is made to fail after it was accepted, so the continuation has to be run from the
  // failure event instead of the close event.
  backend->FailNextShow("Internal error");
  ads->Show_Interstitial([&] { ++runs; });
  Frame();
  EXPECT_EQ(runs, 1) << "a show that fails still lets the caller go on";
  Frame();

  ads->Func_Show_Reward({}, {});  // starts the first rewarded load
  // Passes the 30 s interval, so the next offer can be refused only for other reasons.
  RunFor(31);
  int gift_paid = 0, gift_failed = 0;
  ASSERT_TRUE(ads->IsInterReady());
  ads->Show_Interstitial([&] { ++runs; });
  ads->Func_Show_Reward([&] { ++gift_paid; }, [&] { ++gift_failed; });  // a tap while the ad covers the screen
  Frame();
  backend->Close();
  Frame();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(gift_paid, 0);
  // A rewarded ad had time to load, yet the tap fails at once because the interstitial is on
  // screen. It must not disturb the waiting continuation either.
  EXPECT_EQ(gift_failed, 1);

  RunFor(31);
  ads->Show_Interstitial([&] {
    ++runs;
    ads->Show_Interstitial([&] { ++runs; });  // a continuation that offers the next break at once
  });
  Frame();
  backend->Close();
  Frame();
  // Closing the ad runs the outer continuation, which makes 3. The inner offer falls inside the
  // new interval, so it goes on at once and makes 4.
  EXPECT_EQ(runs, 4);
}

TEST_F(AdsControlTest, LogLinesOfTheSdkEvents) {
  engine::Debug::Clear();
  InitAndLoad();
  EXPECT_TRUE(engine::Debug::Contains("HandleAdLoaded event received"));
  EXPECT_TRUE(engine::Debug::Contains("HandleInterstitialLoaded event received"));

  // Starts as true so that the check below also fails if the continuation never runs.
  bool closed_logged_first = true;
  ads->Show_Interstitial(
      [&] { closed_logged_first = engine::Debug::Contains("HandleInterstitialClosed event received"); });
  Frame();
  EXPECT_TRUE(engine::Debug::Contains("HandleInterstitialOpened event received"));
  backend->Close();
  // Set before the frame that handles the close, so the load that follows the closed ad finds no
  // fill.
  backend->SetFill(false);
  Frame();
  EXPECT_FALSE(closed_logged_first) << "the line comes after the continuation";
  EXPECT_EQ(engine::Debug::Count("HandleInterstitialClosed event received"), 1);
  Frame();
  EXPECT_TRUE(engine::Debug::Contains("HandleInterstitialFailedToLoad event received with message: No fill."));

  Start();
  Create();
  engine::Debug::Clear();
  ads = engine->CreateGameObject("AdsControl")->AddComponent<AdsControl>();
  // The backend is kept across the rebuild with its fill still off, so this time the banner load
  // fails.
  InitAndLoad();
  EXPECT_TRUE(engine::Debug::Contains("HandleFailedToReceiveAd event received with message: No fill."));
}

TEST_F(AdsControlTest, BannerAndRequests) {
  InitAndLoad();
  ASSERT_NE(admob().m_bannerView, nullptr);
  EXPECT_FALSE(admob().m_bannerView->isVisible()) << "loaded, then hidden at once";
  ads->Show_Banner_OnGame();
  EXPECT_TRUE(admob().m_bannerView->isVisible());
  EXPECT_EQ(admob().m_bannerView->position(), engine::ads::AdPosition::TopRight);
  EXPECT_EQ(admob().m_bannerView->size(), engine::ads::AdSize::Banner());
  ads->Hide_Banner_OnGame();
  EXPECT_FALSE(admob().m_bannerView->isVisible());
  // 1280 x 720 at 160 dpi: the adaptive banner is 90 dp high.
  EXPECT_EQ(ads->Return_Height_Banner_OnGame(), 90.0f + 55.0f);

  const engine::ads::AdRequest* request = backend->LastRequest(AdFormat::Interstitial);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->testDevices, (std::vector<std::string>{"5.4.0", "0123456789ABCDEF0123456789ABCDEF"}));
  EXPECT_EQ(request->keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(request->gender, engine::ads::Gender::Male);
  EXPECT_EQ(request->birthday, (engine::ads::Date{1985, 1, 1}));
  EXPECT_EQ(request->tagForChildDirectedTreatment, false);
  EXPECT_EQ(request->extras, (std::vector<std::pair<std::string, std::string>>{{"color_bg", "9B30FF"}}));
  EXPECT_TRUE(engine::ads::MobileAds::iOSAppPauseOnBackground());
}

TEST_F(AdsControlTest, BeforeInitEveryCallerGoesOn) {
  int runs = 0, failed = 0;
  // SetUp creates the component but does not call Init, so there is no ad to wait for and both
  // callbacks must run inside their calls.
  ads->Show_Interstitial([&] { ++runs; });
  ads->Func_Show_Reward({}, [&] { ++failed; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(ads->IsInterReady());
}

}  // namespace
