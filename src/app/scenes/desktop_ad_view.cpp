/*
 * Shows the desktop ads backend's state on screen and hands the close press back to it.
 * CreateDesktopAdView builds a full-screen cover and a banner strip, both hidden, and stores
 * references to them in the view. LateUpdate then polls the backend and switches, captions or
 * moves those widgets; it keeps no ad state of its own, so the backend alone decides when an ad
 * ends.
 */
#include "app/scenes/desktop_ad_view.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/mobile_ads.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "platform/ads/desktop_ads_backend.h"

namespace app {
namespace {

// Null when the installed backend is of another kind or there is none, so each caller must check
// the result.
engine::ads::DesktopAdsBackend* DesktopBackend() {
  return dynamic_cast<engine::ads::DesktopAdsBackend*>(engine::ads::MobileAds::Backend().get());
}

std::string Caption(const engine::ads::AdPlaceholder& ad) {
  const bool rewarded = ad.format == engine::ads::AdFormat::Rewarded;
  std::string text = rewarded ? "Rewarded ad" : "Advertisement";
  // Rounded up, so 4.2 s left reads 5 and the countdown text stays until no time is left; only
  // then can the earned text appear.
  const int seconds = static_cast<int>(std::ceil(ad.secondsLeft));
  if (seconds > 0)
    text += rewarded ? " - reward in " + std::to_string(seconds) + " s" : " - " + std::to_string(seconds);
  else if (rewarded && ad.rewardPaid)
    text += " - reward earned";
  return text;
}

}  // namespace

void DesktopAdView::LateUpdate() {
  auto* backend = DesktopBackend();
  const engine::ads::AdPlaceholder* ad = backend ? &backend->Placeholder() : nullptr;
  const bool shown = ad && ad->active;
  // The references may outlive their objects, hence the null checks; SetActive runs only on a
  // change.
  if (auto* c = cover.Get(); c && c->activeSelf() != shown) c->SetActive(shown);
  if (shown) {
    if (auto* t = caption.Get()) t->text = Caption(*ad);
    if (auto* b = closeButton.Get(); b && b->gameObject()->activeSelf() != ad->canClose)
      b->gameObject()->SetActive(ad->canClose);
  }
  if (auto* strip = banner.Get()) {
    const auto banners = backend ? backend->VisibleBanners() : std::vector<engine::ads::BannerState>{};
    // A full-screen ad hides the strip even while the backend still lists banners.
    const bool banner_up = !shown && !banners.empty();
    if (strip->activeSelf() != banner_up) strip->SetActive(banner_up);
    if (banner_up) {
      using P = engine::ads::AdPosition;
      // There is one strip, so only the first banner's position counts; any position outside the
      // top three goes to the bottom edge.
      const P at = banners.front().position;
      const bool top = at == P::Top || at == P::TopLeft || at == P::TopRight;
      auto* rect = strip->GetComponent<engine::RectTransform>();
      // Anchor and pivot move together, so a zero offset sits flush with the chosen edge: {0.5, 1}
      // for top, {0.5, 0} for bottom.
      rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, top ? 1.0f : 0.0f};
      rect->anchoredPosition = {0, 0};
    }
  }
}

DesktopAdView* CreateDesktopAdView(engine::Transform* parent) {
  using engine::UiLayout;
  auto* canvas = engine::CreateCanvas("AdCanvas", 1000);
  canvas->transform()->SetParent(parent);
  // The view sits on the canvas object, not on the cover, so hiding the cover does not switch off
  // the component that must show it again.
  auto* view = canvas->gameObject()->AddComponent<DesktopAdView>();

  auto* cover = engine::CreateImage("AdCover", canvas->transform(), UiLayout::Fill(), {0.05f, 0.05f, 0.07f, 0.97f});
  view->caption = engine::CreateText("AdCaption", cover->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {1000, 120}),
                                     "Advertisement", 48);
  view->caption->color = {0.96f, 0.97f, 1, 1};
  auto* note = engine::CreateText("AdNote", cover->transform(), UiLayout::At({0.5f, 0.5f}, {0, -90}, {700, 60}),
                                  "A stand-in for the ad network", 26);
  note->color = {0.8f, 0.82f, 0.88f, 1};
  note->GetComponent<engine::RectTransform>()->fitMargin = 10;
  // Where the ad network puts its close button: the top-right corner, a
  // thumb's width (48 CSS px and more on a landscape phone).
  const auto rect = engine::ads::DesktopAdsBackend::CloseButtonRect();
  // The rectangle is in screen fractions with y measured down, the anchor's y runs up: x 0.9, y 0,
  // size 0.1 by 0.1 gives the anchor (0.95, 0.95).
  auto* close = engine::CreateButton(
      "btn_AdClose", cover->transform(),
      UiLayout::At({rect.x + rect.width / 2, 1 - rect.y - rect.height / 2}, {0, 0}, {128, 128}), "X");
  // Looks the backend up at each press instead of capturing a pointer that could go stale.
  close->onClick.Add([] {
    if (auto* backend = DesktopBackend()) backend->PressClose();
  });
  view->closeButton = close;
  view->cover = cover->gameObject();
  cover->gameObject()->SetActive(false);

  auto* strip = engine::CreateImage("AdBanner", canvas->transform(), UiLayout::At({0.5f, 0}, {0, 25}, {640, 50}),
                                    {0.93f, 0.94f, 0.96f, 0.9f});
  engine::CreateText("AdBannerText", strip->transform(), UiLayout::Fill(), "Banner ad", 24)->color = {0.1f, 0.1f, 0.12f,
                                                                                                      1};
  // Touches pass through the strip's image to what lies under it.
  strip->raycastTarget = false;
  view->banner = strip->gameObject();
  strip->gameObject()->SetActive(false);
  return view;
}

}  // namespace app
