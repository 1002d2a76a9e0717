/*
 * Takes an interstitial through a simulated ad backend on the headless host and checks the view
 * that plays it: hidden until Show, then a countdown, then a close button whose tap ends the ad.
 * The fixture installs the backend before it creates the view, and Run advances engine and ads in
 * step. The second fixture installs no backend and runs no frames; it reads the view's words and
 * measures its close button at several screen sizes.
 */
#include "app/scenes/desktop_ad_view.h"

#include <gtest/gtest.h>

#include "engine/ads/interstitial_ad.h"
#include "engine/ads/mobile_ads.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "platform/ads/desktop_ads_backend.h"
#include "platform/headless/headless_host.h"
#include "support/engine_fixture.h"

namespace {
using namespace engine::ads;

class DesktopAdViewTest : public testsupport::EngineTest {
 protected:
  DesktopAdViewTest() {
    DesktopAdsSettings settings;
    settings.fillRate = 1;
    settings.loadDelaySeconds = 0.2;
    // Long enough to be still running 0.1 s after Show, and over after the 1.2 s that follow.
    settings.countdownSeconds = 1;
    backend = std::make_shared<DesktopAdsBackend>(settings);
    MobileAds::SetBackend(backend);
    engine::CreateEventSystem();
    view = app::CreateDesktopAdView(nullptr);
  }
  // MobileAds is reached through static calls and outlives the fixture, so the backend is taken
  // out before the engine goes.
  ~DesktopAdViewTest() override { MobileAds::SetBackend(nullptr); }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      host.Frame();
      MobileAds::Update(engine::Time::unscaledTime());
    }
  }

  platform::HeadlessHost host{*engine};
  std::shared_ptr<DesktopAdsBackend> backend;
  app::DesktopAdView* view = nullptr;
};

TEST_F(DesktopAdViewTest, CoversTheScreenCountsDownAndClosesFromItsButton) {
  InterstitialAd ad("unit");
  bool closed = false;
  ad.OnAdClosed.Add([&] { closed = true; });
  ad.LoadAd(AdRequest{});
  Run(0.5);
  ASSERT_TRUE(ad.IsLoaded());
  EXPECT_FALSE(view->cover->activeSelf());
  ad.Show();
  Run(0.1);
  ASSERT_TRUE(view->cover->activeSelf());
  // About 0.9 s of the 1 s countdown is left, which the caption rounds up to a whole second.
  EXPECT_EQ(view->caption->text, "Advertisement - 1");
  EXPECT_FALSE(view->closeButton->gameObject()->activeSelf()) << "no close before the countdown ends";
  Run(1.2);
  ASSERT_TRUE(view->closeButton->gameObject()->activeSelf());
  const glm::vec2 at = view->closeButton->GetComponent<engine::RectTransform>()->ScreenRect().center();
  host.Tap(at);
  Run(0.2);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(view->cover->activeSelf());
}

// The stand-in plays in a browser too: its words name no desktop, and its
// close button is a thumb wide (48 CSS px) on landscape phones, whatever the
// pixel ratio (render pixels are CSS px times the ratio).
class StandInAdOnAPhoneTest : public testsupport::EngineTest {
 protected:
  StandInAdOnAPhoneTest() : EngineTest(640, 360) {}
};

TEST_F(StandInAdOnAPhoneTest, SaysNothingOfADesktopAndClosesUnderAThumb) {
  app::DesktopAdView* view = app::CreateDesktopAdView(nullptr);
  int texts = 0;
  for (engine::GameObject* object : engine->Objects())
    if (const auto* text = object->GetComponent<engine::Text>()) {
      ++texts;
      EXPECT_EQ(text->text.find("desktop"), std::string::npos) << text->text;
    }
  // Keeps the loop above from passing because it met no text at all.
  EXPECT_GE(texts, 3) << "the caption, the note and the close button's label";
  // [CSS size, device pixel ratio]
  for (const auto& [css, ratio] : {std::pair{glm::vec2(640, 360), 1.0f},
                                   {glm::vec2(844, 390), 1.0f},
                                   {glm::vec2(844, 390), 3.0f},
                                   {glm::vec2(915, 412), 2.625f}}) {
    engine->app().screenWidth = static_cast<int>(css.x * ratio);
    engine->app().screenHeight = static_cast<int>(css.y * ratio);
    // No frame runs after the resize, so ScreenRect must work from the new size at once. At
    // 844x390 and ratio 3 the screen is 2532x1170, and the button needs 144 render pixels to pass.
    const auto rect = view->closeButton->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(rect.width() / ratio, 48) << css.x << "x" << css.y << " at " << ratio;
    EXPECT_GE(rect.height() / ratio, 48) << css.x << "x" << css.y << " at " << ratio;
  }
}

}  // namespace
