// Every screen of the game at the screen sizes of the phones, tablets and the
// desktop it runs on: the game played in-process on the headless host stops at
// each screen, and there, for each size, the widget tree is walked and
//   - every interactive widget lies wholly on the screen,
//   - no two interactive widgets overlap (a touch on one must never reach
//     another, as when "Free 300$" lay under Abandon); the touch controls
//     count wherever they are drawn, under a see-through cover too (Rotate
//     once lay over the round Build button in build mode),
//   - no panel or notice (the construction panel, the build-mode hint, the
//     gold and level boxes, the block bar) lies over a control it does not
//     hold,
//   - every text reads at a contrast of at least 4.5:1 against the colours
//     drawn behind it, over the darkest and the brightest world alike.
// Sizes are the phone's pixels; the game caps the height at 720 and lays the
// interface out in the capped pixels, so that is what is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "app/game_setup.h"
#include "app/scenes/desktop_ad_view.h"
#include "app/scenes/touch_controls_layout.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "engine/ads/interstitial_ad.h"
#include "engine/ads/mobile_ads.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_tree.h"
#include "game/building/build_character_control.h"
#include "game/building/model_cells.h"
#include "game/data/data_api_controller.h"
#include "game/input/dual_touch_controller.h"
#include "game/input/on_screen_joystick.h"
#include "platform/ads/desktop_ads_backend.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/headless/headless_host.h"
#include "platform/render/clear_spot.h"
#include "support/temp_dir.h"
#include "voxel/voxel_camera.h"

namespace {

using engine::UiRect;

struct Size {
  int width, height;
  const char* name;
};

// Landscape 20:9 and 19.5:9 phones, a 4:3 tablet, portrait phones, the desktop window.
constexpr Size kSizes[] = {
    {2400, 1080, "2400x1080"}, {2340, 1080, "2340x1080"}, {844, 390, "844x390"},   {2048, 1536, "2048x1536"},
    {1024, 768, "1024x768"},   {1080, 2400, "1080x2400"}, {800, 1280, "800x1280"}, {1280, 720, "1280x720 (desktop)"},
};

// The boot's height cap: what the interface is laid out in.
glm::ivec2 Capped(Size s) {
  if (s.height <= 720) return {s.width, s.height};
  return {s.width * 720 / s.height, 720};
}

// WCAG relative luminance and contrast of two sRGB colours.
float Luminance(glm::vec3 c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(glm::vec3 a, glm::vec3 b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

bool Overlap(const UiRect& a, const UiRect& b) {
  constexpr float e = 0.01f;
  return a.min.x < b.max.x - e && b.min.x < a.max.x - e && a.min.y < b.max.y - e && b.min.y < a.max.y - e;
}

std::string Describe(const UiRect& r) {
  std::ostringstream out;
  out << "[" << r.min.x << "," << r.min.y << " .. " << r.max.x << "," << r.max.y << "]";
  return out.str();
}

bool IsAncestor(const engine::GameObject* a, const engine::GameObject* b) {
  for (engine::Transform* t = b->transform()->parent(); t; t = t->parent())
    if (t->gameObject() == a) return true;
  return false;
}

struct Widget {
  const engine::GameObject* object;
  UiRect rect;  // visible part (inside its scroll list's clip)
};

// The screen as a player meets it: what the taps can reach and what is read.
class ScreenCheck {
 public:
  explicit ScreenCheck(glm::ivec2 screen) : screen_(screen) {}

  // What the player is looking at on this screen (the house going up, the
  // ghost house), on the screen, with the panels that must leave it in sight.
  struct InSight {
    std::string what;
    std::vector<glm::vec3> cells;
    std::set<std::string> panels;
  };
  std::optional<InSight> inSight;
  // Whether the screen is one where F2 is pressed: the world at play.
  bool notices = true;

  // Failures, one line each; empty when the screen is sound.
  std::vector<std::string> Run() {
    const std::vector<engine::UiElement> elements = engine::WalkGraphics();
    const std::size_t first = FirstAboveCover(elements);
    const std::vector<Widget> widgets = Widgets(elements, first);
    CheckWidgets(widgets);
    CheckPanelsOverControls(elements, widgets);
    CheckEdges(widgets);
    CheckInSight(elements);
    CheckNotes(elements, widgets);
    CheckPanels(first);
    CheckTexts(first);
    return failures_;
  }

 private:
  bool FullScreen(const UiRect& r) const {
    return r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= screen_.x - 0.5f && r.max.y >= screen_.y - 0.5f;
  }

  // A full-screen graphic that takes touches hides from taps (and from the
  // eye) everything drawn before it: only what lies above the last one counts.
  std::size_t FirstAboveCover(const std::vector<engine::UiElement>& elements) const {
    std::size_t first = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto& e = elements[i];
      if (e.graphic->raycastTarget && e.blocksRaycasts && FullScreen(e.screenRect)) first = i;
    }
    return first;
  }

  // A cover hides from the eye only what it dims well: a clear cover (the
  // build-mode panel's) leaves the touch controls in plain sight.
  std::size_t FirstAboveVeil(const std::vector<engine::UiElement>& elements) const {
    std::size_t first = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto& e = elements[i];
      if (FullScreen(e.screenRect) && e.graphic->color.a * e.groupAlpha >= 0.5f) first = i;
    }
    return first;
  }

  // Whether element i is drawn and seen: active, not faded out.
  static bool Seen(const engine::UiElement& e) { return e.groupAlpha * e.graphic->color.a > 0.05f; }

  std::vector<Widget> Widgets(const std::vector<engine::UiElement>& elements, std::size_t first) const {
    std::set<const engine::GameObject*> seen;
    std::vector<Widget> out;
    auto add = [&](const engine::GameObject* o, UiRect rect, const std::optional<UiRect>& clip) {
      if (!seen.insert(o).second) return;
      if (clip) {
        if (!Overlap(rect, *clip)) return;  // scrolled out of sight
        rect = rect.Intersect(*clip);
      }
      out.push_back({o, rect});
    };
    for (std::size_t i = first; i < elements.size(); ++i) {
      const auto& e = elements[i];
      const engine::GameObject* o = e.graphic->gameObject();
      if (!e.blocksRaycasts || !e.graphic->raycastTarget) continue;
      if (o->GetComponent<engine::Selectable>() || o->GetComponent<tombeck::OnScreenJoystick>())
        add(o, e.screenRect, e.clip);
    }
    // The touch controls read their buttons' rectangles straight from the
    // touches, cover or no cover; and where they are drawn in sight (under a
    // clear cover too) nothing may lie over them, whether they take the
    // touch or not.
    auto* controls = engine::Engine::Instance().FindObjectOfType<tombeck::DualTouchController>();
    const std::size_t veil = FirstAboveVeil(elements);
    auto in_sight = [&](const engine::GameObject* o) {
      for (std::size_t i = veil; i < elements.size(); ++i)
        if (elements[i].graphic->gameObject() == o) return Seen(elements[i]);
      return false;
    };
    if (controls) {
      for (const auto* rect :
           {&controls->buttonJumpRT, &controls->buttonCrouchRT, &controls->buttonInventoryRT, &controls->buttonBuildRT,
            &controls->buttonFly, &controls->buttonFlyUp, &controls->buttonFlyDown}) {
        auto* r = rect->Get();
        if (!r || !r->gameObject()->activeInHierarchy()) continue;
        // Held (under a dialog) or switched off by the shop, they take no touch.
        const bool live = controls->enabledInput && !controls->isShowGeneralShop;
        if (live || in_sight(r->gameObject())) add(r->gameObject(), r->ScreenRect(), {});
      }
      if (OnScreenJoystickSeen(controls, in_sight)) {
        const engine::GameObject* stick = controls->joystick_.Get()->gameObject();
        add(stick, stick->GetComponent<engine::RectTransform>()->ScreenRect(), {});
      }
    }
    return out;
  }

  template <class SeenFn>
  static bool OnScreenJoystickSeen(const tombeck::DualTouchController* controls, SeenFn seen) {
    const tombeck::OnScreenJoystick* stick = controls->joystick_.Get();
    return stick && stick->gameObject()->activeInHierarchy() && seen(stick->gameObject());
  }

  // The panels and notices that tell the player something, drawn in sight:
  // none may lie over a control (a button, a touch control) it does not hold.
  void CheckPanelsOverControls(const std::vector<engine::UiElement>& elements, const std::vector<Widget>& widgets) {
    static const std::set<std::string> kPanels = {"_buildOption", "HintBack",     "GoldPanel",
                                                  "LevelPanel",   "InventoryBar", "_image_TapMiss"};
    const std::size_t veil = FirstAboveVeil(elements);
    std::vector<Widget> panels;
    for (std::size_t i = veil; i < elements.size(); ++i) {
      const engine::GameObject* o = elements[i].graphic->gameObject();
      if (kPanels.count(o->name()) && Seen(elements[i])) panels.push_back({o, elements[i].screenRect});
    }
    // The block bar is a frame of slots: its rectangle is what it spans,
    // where its slots are in sight.
    for (std::size_t i = veil; i < elements.size(); ++i) {
      const engine::GameObject* o = elements[i].graphic->gameObject();
      for (engine::Transform* t = o->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->name() == "InventoryBar") {
          if (std::none_of(panels.begin(), panels.end(), [&](const Widget& p) { return p.object == t->gameObject(); }))
            panels.push_back({t->gameObject(), t->gameObject()->GetComponent<engine::RectTransform>()->ScreenRect()});
          break;
        }
    }
    for (std::size_t i = 0; i < panels.size(); ++i)
      for (std::size_t j = i + 1; j < panels.size(); ++j)
        if (Overlap(panels[i].rect, panels[j].rect) && !IsAncestor(panels[i].object, panels[j].object) &&
            !IsAncestor(panels[j].object, panels[i].object))
          failures_.push_back(panels[i].object->name() + " " + Describe(panels[i].rect) + " lies over " +
                              panels[j].object->name() + " " + Describe(panels[j].rect));
    for (const Widget& p : panels)
      for (const Widget& w : widgets) {
        if (p.object == w.object || IsAncestor(p.object, w.object) || IsAncestor(w.object, p.object)) continue;
        if (FullScreen(w.rect)) continue;
        if (Overlap(p.rect, w.rect))
          failures_.push_back(p.object->name() + " " + Describe(p.rect) + " lies over " + w.object->name() + " " +
                              Describe(w.rect));
      }
  }

  // A button or a touch control keeps a thumb's margin from the screen's
  // edges (Settings and Rate us once touched a portrait phone's); the block
  // bar stands at the bottom and clear of both sides.
  void CheckEdges(const std::vector<Widget>& widgets) {
    const float unit = Unit();
    const float margin = 8 * unit;
    for (const Widget& w : widgets) {
      if (FullScreen(w.rect)) continue;
      if (w.rect.min.x < margin || w.rect.min.y < margin || w.rect.max.x > screen_.x - margin ||
          w.rect.max.y > screen_.y - margin)
        failures_.push_back(w.object->name() + " " + Describe(w.rect) + " touches the screen's edge");
    }
    for (engine::GameObject* o : engine::Engine::Instance().Objects()) {
      if (o->name() != "InventoryBar" || !o->activeInHierarchy() || o->transform()->children().empty()) continue;
      if (!o->transform()->children().front()->gameObject()->activeSelf()) continue;
      const UiRect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
      if (r.min.y > 0.15f * screen_.y)
        failures_.push_back("InventoryBar " + Describe(r) + " floats above the bottom of the screen");
      if (r.min.x < 16 * unit || r.max.x > screen_.x - 16 * unit)
        failures_.push_back("InventoryBar " + Describe(r) + " reaches the screen's sides");
    }
  }

  // The renderer's own notes (F3's figures, F2's "Screenshot saved") find a
  // place the interface leaves free (they once covered Free 300$, the shop
  // and the construction panel).
  void CheckNotes(const std::vector<engine::UiElement>& elements, const std::vector<Widget>& widgets) {
    const std::vector<engine::UiDrawItem> items = engine::DrawList();
    // What they must leave in sight: the controls, the panels, the shop's
    // card (where the screen leaves room above it).
    std::vector<Widget> keep = widgets;
    const float k = engine::Canvas::ScaleFactorFor(glm::vec2(screen_), glm::vec2(1280, 720), 0.5f);
    for (const auto& e : elements) {
      const std::string& name = e.graphic->gameObject()->name();
      const bool panel = name == "_buildOption" || name == "HintBack" || name == "GoldPanel" || name == "LevelPanel";
      const bool card = name == "Card" && e.screenRect.max.y <= screen_.y - 40 * k;
      if ((panel || card) && Seen(e)) keep.push_back({e.graphic->gameObject(), e.screenRect});
    }
    const glm::vec2 screen(screen_);
    const std::string notice =
        platform::ScreenshotNotice("/home/player/.local/share/tombeck/screenshot-20270103-191500-123.png");
    // F3's figures stay for as long as they are on; F2's notice goes after
    // three seconds: it may lie over a panel, never over a control.
    struct Note {
      const char* what;
      std::vector<engine::UiRect> places;
      const std::vector<Widget>& keep;
    };
    std::vector<Note> notes = {Note{"F3's figures", platform::OverlayPlaces(screen, k), keep}};
    if (notices) notes.push_back(Note{"F2's notice", platform::NoticePlaces(screen, k, notice), widgets});
    for (const Note& note : notes) {
      const engine::UiRect at = platform::ClearSpot(note.places, items, screen);
      for (const Widget& w : note.keep)
        if (!FullScreen(w.rect) && Overlap(at, w.rect))
          failures_.push_back(std::string(note.what) + " " + Describe(at) + " cover " + w.object->name() + " " +
                              Describe(w.rect));
    }
  }

  // Screen pixels per canvas unit of the game's canvas.
  float Unit() const {
    for (const auto& e : engine::WalkGraphics()) return e.pixelsPerUnit;
    return 1;
  }

  void CheckInSight(const std::vector<engine::UiElement>& elements) {
    if (!inSight) return;
    voxel::VoxelCamera* camera = voxel::VoxelCamera::Main();
    if (!camera) return;
    // The cells' corners as the camera draws them, in front of it.
    UiRect box{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const glm::vec3& c : inSight->cells)
      for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner = c + glm::vec3(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f);
        const glm::vec3 p = camera->WorldToScreenPoint(corner);
        if (p.z <= 0) continue;
        box.min = glm::min(box.min, glm::vec2(p));
        box.max = glm::max(box.max, glm::vec2(p));
      }
    if (box.min.x > box.max.x) {
      failures_.push_back(inSight->what + " is not in sight");
      return;
    }
    box = box.Intersect({glm::vec2(0), glm::vec2(screen_)});
    for (const auto& e : elements) {
      const engine::GameObject* o = e.graphic->gameObject();
      if (!inSight->panels.count(o->name()) || !Seen(e)) continue;
      if (Overlap(e.screenRect, box))
        failures_.push_back(o->name() + " " + Describe(e.screenRect) + " covers " + inSight->what + " " +
                            Describe(box));
    }
  }

  void CheckWidgets(const std::vector<Widget>& widgets) {
    const UiRect screen{glm::vec2(0), glm::vec2(screen_)};
    for (const Widget& w : widgets) {
      if (w.rect.min.x < -0.5f || w.rect.min.y < -0.5f || w.rect.max.x > screen.max.x + 0.5f ||
          w.rect.max.y > screen.max.y + 0.5f)
        failures_.push_back(w.object->name() + " " + Describe(w.rect) + " leaves the screen");
    }
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      for (std::size_t j = i + 1; j < widgets.size(); ++j) {
        const Widget& a = widgets[i];
        const Widget& b = widgets[j];
        // A tap-anywhere button is the screen itself; a list holds its items.
        if (FullScreen(a.rect) || FullScreen(b.rect)) continue;
        if (IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) continue;
        if (Overlap(a.rect, b.rect))
          failures_.push_back(a.object->name() + " " + Describe(a.rect) + " overlaps " + b.object->name() + " " +
                              Describe(b.rect));
      }
    }
  }

  // Panels, bars and icons in sight stay on the screen too (a hint box once
  // ran off a portrait phone's edge).
  void CheckPanels(std::size_t first_element) {
    const std::vector<engine::UiDrawItem> items = engine::DrawList();
    const auto walk = engine::WalkGraphics();
    const engine::Graphic* first_graphic = first_element < walk.size() ? walk[first_element].graphic : nullptr;
    bool counting = first_graphic == nullptr;
    for (const auto& it : items) {
      counting = counting || it.graphic == first_graphic;
      if (!counting || it.kind != engine::UiDrawItem::Kind::Image || it.color.a <= 0) continue;
      if (it.fillMethod != engine::FillMethod::None && it.fillAmount <= 0) continue;
      UiRect r = it.screenRect;
      if (it.clip) {
        if (!Overlap(r, *it.clip)) continue;
        r = r.Intersect(*it.clip);
      }
      if (r.min.x < -0.5f || r.min.y < -0.5f || r.max.x > screen_.x + 0.5f || r.max.y > screen_.y + 0.5f)
        failures_.push_back(it.graphic->gameObject()->name() + " " + Describe(r) + " runs off the screen");
    }
  }

  // The colour behind point `p` once every image drawn before item `upto`
  // has been laid over a world of colour `world`.
  static glm::vec3 Behind(const std::vector<engine::UiDrawItem>& items, std::size_t upto, glm::vec2 p,
                          glm::vec3 world) {
    glm::vec3 c = world;
    for (std::size_t i = 0; i < upto; ++i) {
      const auto& it = items[i];
      if (it.kind != engine::UiDrawItem::Kind::Image || it.color.a <= 0) continue;
      if (!it.screenRect.Contains(p) || (it.clip && !it.clip->Contains(p))) continue;
      if (it.sprite == "ring") continue;  // open in the middle
      if (it.fillMethod == engine::FillMethod::Horizontal) {
        const float edge = it.screenRect.min.x + it.fillAmount * it.screenRect.width();
        if (it.fillOrigin == 0 ? p.x > edge : p.x < it.screenRect.max.x - it.fillAmount * it.screenRect.width())
          continue;
      } else if (it.fillMethod != engine::FillMethod::None && it.fillAmount < 1) {
        continue;
      }
      c = glm::mix(c, glm::vec3(it.color), it.color.a);
    }
    return c;
  }

  void CheckTexts(std::size_t first_element) {
    // The draw list and the walk list the same graphics in the same order.
    const std::vector<engine::UiDrawItem> items = engine::DrawList();
    const engine::Graphic* first_graphic =
        first_element < engine::WalkGraphics().size() ? engine::WalkGraphics()[first_element].graphic : nullptr;
    std::size_t first = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].graphic == first_graphic) first = i;
    for (std::size_t i = first; i < items.size(); ++i) {
      const auto& it = items[i];
      if (it.kind != engine::UiDrawItem::Kind::Text || it.text.empty() || it.color.a <= 0) continue;
      const glm::vec2 p = it.screenRect.center();
      if (it.clip && !it.clip->Contains(p)) continue;
      for (glm::vec3 world : {glm::vec3(0), glm::vec3(1)}) {
        const glm::vec3 back = Behind(items, i, p, world);
        const glm::vec3 ink = glm::mix(back, glm::vec3(it.color), it.color.a);
        const float ratio = Contrast(ink, back);
        if (ratio < 4.5f) {
          std::ostringstream out;
          out << it.graphic->gameObject()->name() << " \"" << it.text << "\" has contrast " << ratio << ":1 over a "
              << (world.r > 0 ? "bright" : "dark") << " world";
          failures_.push_back(out.str());
          break;
        }
      }
    }
  }

  glm::ivec2 screen_;
  std::vector<std::string> failures_;
};

// Resizes the screen to each size in turn, checks, and puts the desktop size back.
std::map<std::string, std::vector<std::string>> CheckAtEverySize(
    engine::Engine& engine, platform::HeadlessHost& host,
    const std::optional<ScreenCheck::InSight>& in_sight = std::nullopt, bool notices = true) {
  std::map<std::string, std::vector<std::string>> failures;
  const glm::ivec2 before(engine.app().screenWidth, engine.app().screenHeight);
  for (const Size& s : kSizes) {
    const glm::ivec2 screen = Capped(s);
    engine.app().screenWidth = screen.x;
    engine.app().screenHeight = screen.y;
    host.Frame();  // whatever follows the screen size settles
    ScreenCheck check(screen);
    check.inSight = in_sight;
    check.notices = notices;
    auto found = check.Run();
    if (!found.empty()) failures[s.name] = std::move(found);
  }
  engine.app().screenWidth = before.x;
  engine.app().screenHeight = before.y;
  host.Frame();
  return failures;
}

void Report(const std::string& screen, const std::map<std::string, std::vector<std::string>>& failures) {
  for (const auto& [size, lines] : failures)
    for (const auto& line : lines) ADD_FAILURE() << screen << " at " << size << ": " << line;
}

// The first house built from a fresh start: the cells are taken from the
// outline cube one after the other.
std::string BuildEveryCell(int cells) {
  std::string out;
  for (int i = 0; i < cells; ++i) out += "look_at_next\ntap_screen 640 360\n";
  return out;
}

TEST(ScreenLayoutTest, EveryScreenFitsEverySizeWithoutOverlapsAndReadsClearly) {
  testsupport::TempDir dir;
  engine::EngineOptions engine_options = platform::DesktopEngineOptions(dir.str(), app::AssetsDir());
  engine::Engine engine(engine_options);
  app::Options options;
  options.dataDir = dir.str();
  app::SetUpGame(engine, options, true);
  platform::HeadlessHost host(engine);
  engine.LoadScene(0);

  std::vector<std::string> checked;
  app::ScriptHooks hooks = app::GameScriptHooks();
  hooks.screenshot = [&](const std::string& screen) {
    // The script stops at each screen with a "screenshot" of its name.
    checked.push_back(screen);
    const std::map<std::string, std::string> proof = {{"loading", "LoadingScreen"},
                                                      {"flying", "ButtonFlyUp"},
                                                      {"complete", "btn_TapToContinue"},
                                                      {"pause", "btn_Quit"},
                                                      {"pause-settings", "_Slider_Sensitivity"},
                                                      {"abandon", "btn_Yes"}};
    if (auto it = proof.find(screen); it != proof.end()) {
      EXPECT_NE(engine::FindActiveWidget(it->second), nullptr) << screen << " is not on show";
    }
    // The house going up and the ghost house stay in sight of the panels.
    std::optional<ScreenCheck::InSight> in_sight;
    auto* control = engine.FindObjectOfType<tombeck::BuildCharacterControl>();
    if (screen == "building") {
      const auto builder = tombeck::DataAPIController::Instance()->GetPlayerBuilder();
      in_sight = ScreenCheck::InSight{"the house being built", builder->posBuilder, {"_buildOption"}};
      in_sight->cells.insert(in_sight->cells.end(), builder->posComplete.begin(), builder->posComplete.end());
    } else if ((screen == "preview" || screen == "preview-while-building") && control && control->modelBuildItem) {
      in_sight =
          ScreenCheck::InSight{"the ghost house",
                               tombeck::ModelCellPositions(*control->modelBuildItem, control->modelBuildRotation,
                                                           control->modelBuildPreviewPosition + glm::vec3(0, 1, 0)),
                               {"HintBack"}};
    }
    static const std::set<std::string> kMenus = {"loading", "start", "settings", "pause", "pause-settings", "abandon"};
    Report(screen, CheckAtEverySize(engine, host, in_sight, !kMenus.count(screen)));
    return true;
  };
  std::ostringstream out;
  app::ScriptRunner runner(
      engine, [&] { return host.Frame(); }, host.step(), hooks, out);
  const std::string script =
      "wait 0.3\nscreenshot loading\n"
      "wait 2.5\nscreenshot start\n"
      "tap btnSetting\nwait 1.2\nscreenshot settings\n"
      "tap btn_Close\nwait 1.2\n"
      "tap btnStart\nwait 3\nscreenshot hud\n"
      "tap btn_Pause\nwait 0.4\nscreenshot pause\ntap btn_Settings\nwait 0.3\nscreenshot pause-settings\n"
      "tap btn_Close\nwait 0.3\ntap btn_Close\nwait 0.4\n"
      "tap ButtonJump\ntap ButtonJump\nwait 0.3\nscreenshot flying\n"
      "tap ButtonFly\ntap ButtonFly\nwait 0.3\n"
      "look_at 0 5 16\ntap btn_HouseShop\nwait 0.5\ntap HouseItem_0\nwait 0.2\nscreenshot shop\n"
      "tap btn_BuildPreview\nwait 0.5\nscreenshot preview\n"
      "tap btnBuild\nwait 1\nscreenshot building\n"
      "tap _btn_Exit\nwait 0.4\nscreenshot abandon\ntap btn_Close\nwait 0.4\n"
      "tap btn_HouseShop\nwait 0.5\ntap btn_BuildPreview\nwait 0.5\nscreenshot preview-while-building\n"
      "tap btnCancel\nwait 0.5\n" +
      BuildEveryCell(32) + "wait 0.5\nscreenshot complete\n";
  try {
    runner.Run(app::ParseScript(script, "layout.script"));
  } catch (const app::ScriptError& e) {
    FAIL() << e.what() << "\n" << out.str();
  }
  EXPECT_EQ(checked,
            (std::vector<std::string>{"loading", "start", "settings", "hud", "pause", "pause-settings", "flying",
                                      "shop", "preview", "building", "abandon", "preview-while-building", "complete"}));
}

TEST(ScreenLayoutTest, TheDesktopAdFitsEverySizeAndReadsClearly) {
  engine::ads::DesktopAdsSettings settings;
  settings.fillRate = 1;
  settings.loadDelaySeconds = 0.1;
  settings.countdownSeconds = 0.2;
  auto backend = std::make_shared<engine::ads::DesktopAdsBackend>(settings);
  engine::ads::MobileAds::SetBackend(backend);
  {
    engine::Engine engine;
    platform::HeadlessHost host(engine);
    engine::CreateEventSystem();
    app::CreateDesktopAdView(nullptr);
    engine::ads::InterstitialAd ad("unit");
    ad.LoadAd(engine::ads::AdRequest{});
    auto run = [&](double seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        host.Frame();
        engine::ads::MobileAds::Update(engine::Time::unscaledTime());
      }
    };
    run(0.3);
    ASSERT_TRUE(ad.IsLoaded());
    ad.Show();
    run(0.5);
    ASSERT_NE(engine::FindActiveWidget("btn_AdClose"), nullptr);
    Report("ad", CheckAtEverySize(engine, host));
  }
  engine::ads::MobileAds::SetBackend(nullptr);
}

}  // namespace

namespace {

// A dark, see-through control vanishes into a night sky: the stick and every
// round button carry a light rim.
TEST(ScreenLayoutTest, TheStickAndTheRoundButtonsCarryALightRimForTheNight) {
  engine::Engine engine(engine::EngineOptions{"", "", 1280, 720, {}});
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  engine.BeginBatch();
  app::CreateTouchControls(canvas->transform());
  engine.EndBatch();
  for (const char* name : {"Joystick", "ButtonJump", "ButtonCrouch", "ButtonBuild", "ButtonInventory"}) {
    engine::GameObject* control = nullptr;
    for (engine::GameObject* o : engine.Objects())
      if (o->name() == name) control = o;
    ASSERT_NE(control, nullptr) << name;
    engine::GameObject* rim = control->FindChild("Rim");
    ASSERT_NE(rim, nullptr) << name << " has no rim";
    const engine::Image* ring = rim->GetComponent<engine::Image>();
    EXPECT_EQ(ring->sprite, "ring") << name;
    EXPECT_GE(ring->color.a, 0.4f) << name;
    EXPECT_GE(Luminance(glm::vec3(ring->color)), 0.7f) << name << ": light against the night";
  }
}

// The long-press ring is drawn centred under the finger, wherever the finger
// is and whatever the screen's size.
TEST(ScreenLayoutTest, TheLongPressRingIsCentredUnderTheFinger) {
  for (const Size& s : kSizes) {
    const glm::ivec2 screen = Capped(s);
    engine::Engine engine(engine::EngineOptions{"", "", screen.x, screen.y, {}});
    platform::HeadlessHost host(engine);
    engine::CreateEventSystem();
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    engine.BeginBatch();
    tombeck::DualTouchController* controls = app::CreateTouchControls(canvas->transform());
    engine.EndBatch();
    ASSERT_TRUE(controls->InitializeOnce());  // no world here to start it
    host.RunFrames(3);
    const glm::vec2 finger = glm::vec2(screen) * glm::vec2(0.55f, 0.6f);
    engine.input().QueueTouch(3, engine::TouchPhase::Began, finger);
    host.Frame();
    for (int i = 0; i < 45; ++i) {
      engine.input().QueueTouch(3, engine::TouchPhase::Stationary, finger);
      host.Frame();
    }
    engine::Image* ring = controls->progressImage_.Get();
    ASSERT_NE(ring, nullptr);
    EXPECT_GT(ring->fillAmount(), 0) << s.name << ": the ring fills";
    const glm::vec2 centre = ring->GetComponent<engine::RectTransform>()->ScreenRect().center();
    EXPECT_NEAR(centre.x, finger.x, 0.5f) << s.name;
    EXPECT_NEAR(centre.y, finger.y, 0.5f) << s.name;
  }
}

}  // namespace
