#include "platform/render/clear_spot.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace platform {
namespace {

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// A control (a button, a switch, a slider) outweighs a picture that takes
// touches (a panel, a touch control), which outweighs one that takes none.
float Weight(const engine::UiDrawItem& it) {
  if (it.kind != engine::UiDrawItem::Kind::Image || !it.graphic || !it.graphic->raycastTarget) return 1;
  const engine::GameObject* o = it.graphic->gameObject();
  const engine::Transform* parent = o->transform()->parent();
  if (o->GetComponent<engine::Selectable>() || (parent && parent->gameObject()->GetComponent<engine::Selectable>()))
    return 1e8f;
  return 1e4f;
}

// How much of `place` the interface covers: the area of every drawn graphic
// inside it, in square pixels.
float Covered(const engine::UiRect& place, const std::vector<engine::UiDrawItem>& items, glm::vec2 screen) {
  float covered = 0;
  for (const engine::UiDrawItem& it : items) {
    if (it.color.a <= 0.05f) continue;
    if (it.kind == engine::UiDrawItem::Kind::Text && it.text.empty()) continue;
    if (it.kind == engine::UiDrawItem::Kind::Image && it.fillMethod != engine::FillMethod::None && it.fillAmount <= 0)
      continue;
    engine::UiRect r = it.screenRect;
    if (it.clip) {
      if (!Overlap(r, *it.clip)) continue;
      r = r.Intersect(*it.clip);
    }
    if (r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= screen.x - 0.5f && r.max.y >= screen.y - 0.5f) continue;
    if (!Overlap(place, r)) continue;
    const engine::UiRect in = r.Intersect(place);
    // A note may lie over a picture before it lies over anything that takes
    // touches (a button, a touch control), however little of that.
    const float area = std::max(0.0f, in.width()) * std::max(0.0f, in.max.y - in.min.y);
    covered += area * Weight(it);
  }
  return covered;
}

}  // namespace

bool IsClear(const engine::UiRect& place, const std::vector<engine::UiDrawItem>& items, glm::vec2 screen) {
  return Covered(place, items, screen) <= 0;
}

std::vector<engine::UiRect> OverlayPlaces(glm::vec2 screen, float k) {
  // Below the HUD's gold and level boxes on the left, lower down on the left,
  // in the strip along the top edge over the shop's card, mid-left, or low
  // in the middle.
  const glm::vec2 size(400 * k, 38 * k);
  const float h = screen.y, w = screen.x;
  std::vector<engine::UiRect> places;
  for (const glm::vec2 top_left :
       {glm::vec2(20 * k, h - 184 * k), glm::vec2(20 * k, h - 276 * k), glm::vec2(w * 0.5f - 200 * k, h - 1 * k),
        glm::vec2(20 * k, h * 0.5f + 24 * k), glm::vec2(w * 0.5f - 200 * k, h * 0.42f)})
    places.push_back({{top_left.x, top_left.y - size.y}, {top_left.x + size.x, top_left.y}});
  return places;
}

std::vector<engine::UiRect> NoticePlaces(glm::vec2 screen, float k, const std::string& text) {
  // Over the world rather than a button: a third of the way down the middle,
  // else the first free band lower; as wide as its text.
  const float text_width = static_cast<float>(text.size()) * 11.5f * k + 32 * k;
  const float w = std::min({screen.x - 20 * k, 1000 * k, text_width}), h = 44 * k;
  std::vector<engine::UiRect> places;
  for (const float at : {0.66f, 0.58f, 0.74f, 0.42f, 0.34f, 0.5f, 0.26f, 0.78f, 0.2f}) {
    const glm::vec2 c(screen.x * 0.5f, screen.y * at);
    places.push_back({c - glm::vec2(w, h) * 0.5f, c + glm::vec2(w, h) * 0.5f});
  }
  // Along the top edge, over the middle.
  places.push_back(
      {{screen.x * 0.5f - w * 0.5f, screen.y - 2 * k - h}, {screen.x * 0.5f + w * 0.5f, screen.y - 2 * k}});
  return places;
}

std::string ScreenshotNotice(const std::string& path) {
  // The picture's name is enough on the screen (the log has the whole path):
  // a short notice finds room between the buttons.
  const std::size_t slash = path.find_last_of('/');
  return "Screenshot saved: " + (slash == std::string::npos ? path : path.substr(slash + 1));
}

engine::UiRect ClearSpot(const std::vector<engine::UiRect>& places, const std::vector<engine::UiDrawItem>& items,
                         glm::vec2 screen) {
  // The first free place; else the one the interface covers least.
  engine::UiRect best = places.empty() ? engine::UiRect{} : places.front();
  float least = -1;
  for (const engine::UiRect& place : places) {
    const float covered = Covered(place, items, screen);
    if (covered <= 0) return place;
    if (least < 0 || covered < least) {
      least = covered;
      best = place;
    }
  }
  return best;
}

}  // namespace platform
