/*
 * Flattens the active interface into a list of graphics in back-to-front order, which both drawing
 * and hit testing use. WalkGraphics visits root canvases by sorting order and descends each tree,
 * passing placement, group state and clip rectangle from parent to child. DrawList turns the
 * result into draw items, while RaycastAll reads it backwards so the topmost graphic comes first.
 * Sharing one walk keeps what is touched in step with what is drawn.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// Copied at each level, so what one child changes reaches its descendants but not its siblings.
struct WalkState {
  UiPlacement placement;
  GroupState groups;
  std::optional<UiRect> clip;
};

// Emits an object before its children, so children lie on top of their parent and later siblings
// on top of earlier ones. An inactive object drops its whole subtree.
void Visit(GameObject* o, const WalkState& parent, std::vector<UiElement>& out) {
  if (o->isDestroyed() || !o->activeSelf()) return;
  WalkState here = parent;
  const auto* rt = o->GetComponent<RectTransform>();
  if (rt) here.placement = rt->ResolveIn(parent.placement);
  for (const auto& c : o->components()) {
    if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->isEnabled()) {
      // Nested groups multiply, so 0.5 inside 0.5 gives 0.25. This runs before the graphics are
      // emitted, so a group also affects graphics on its own object.
      here.groups.alpha *= group->alpha();
      here.groups.blocksRaycasts = here.groups.blocksRaycasts && group->blocksRaycasts;
    }
  }
  if (rt) {
    const UiRect screen = here.placement.ScreenRect();
    for (const auto& c : o->components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (!g || !g->isEnabled()) continue;
      out.push_back(UiElement{g, screen, here.groups.alpha, here.groups.blocksRaycasts, here.clip,
                              here.placement.mapping.scale.y});
    }
  }
  if (auto* list = o->GetComponent<ScrollList>(); list && list->isEnabled() && rt) {
    // Rows must be placed before the children are visited, or they would be collected at their old
    // positions. The clip is set after the list's own graphics were emitted, so it applies to
    // descendants only; nested lists clip to the overlap.
    list->Layout();
    const UiRect viewport = here.placement.ScreenRect();
    here.clip = here.clip ? here.clip->Intersect(viewport) : viewport;
  }
  for (GameObject* child : o->ChildObjects()) Visit(child, here, out);
}

}  // namespace

std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> roots;
  for (Canvas* c : Engine::Instance().FindObjectsOfType<Canvas>())
    if (c->isEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Stable, so canvases with equal sorting order keep the order in which they were found.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

std::vector<UiElement> WalkGraphics() {
  std::vector<UiElement> out;
  for (Canvas* canvas : RootCanvases()) {
    WalkState root;
    const float scale = canvas->scaleFactor();
    // The root space starts at the screen's bottom-left corner, so layout units become pixels by
    // the scale alone.
    root.placement = UiPlacement{UiRect{glm::vec2(0), canvas->size()}, UiMapping{glm::vec2(scale), glm::vec2(0)}};
    // Groups above the canvas object still count.
    Transform* above = canvas->transform()->parent();
    root.groups = above ? GroupStateOf(above->gameObject()) : GroupState{};
    Visit(canvas->gameObject(), root, out);
  }
  return out;
}

std::vector<UiDrawItem> DrawList() {
  std::vector<UiDrawItem> items;
  for (const UiElement& e : WalkGraphics()) {
    UiDrawItem item;
    item.graphic = e.graphic;
    item.screenRect = e.screenRect;
    item.color = e.graphic->color;
    item.color.a *= e.groupAlpha;
    item.clip = e.clip;
    const float scale = e.pixelsPerUnit;
    item.canvasScale = scale;
    // Looks on the graphic's own object, so a button's background gets the pressed or disabled
    // state while its child label keeps the default.
    if (const auto* control = e.graphic->GetComponent<Selectable>()) {
      item.state = !control->IsInteractable() ? UiDrawItem::State::Disabled
                   : control->IsPressed()     ? UiDrawItem::State::Pressed
                                              : UiDrawItem::State::Normal;
    }
    if (const auto* image = dynamic_cast<const Image*>(e.graphic)) {
      item.kind = UiDrawItem::Kind::Image;
      item.sprite = image->sprite;
      item.fillMethod = image->fillMethod;
      item.fillAmount = image->fillAmount();
      item.fillOrigin = image->fillOrigin;
      item.fillClockwise = image->fillClockwise;
    } else if (const auto* text = dynamic_cast<const Text*>(e.graphic)) {
      item.kind = UiDrawItem::Kind::Text;
      item.text = text->text;
      // Canvas units become pixels: size 28 at scale 1.5 is drawn at 42.
      item.fontSize = text->fontSize * scale;
      item.alignment = text->alignment;
      item.font = text->font;
    } else {
      // Other kinds of graphic yield no draw item, yet RaycastAll can still hit them.
      continue;
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<const Graphic*> RaycastAll(glm::vec2 p) {
  std::vector<const Graphic*> hits;
  const std::vector<UiElement> elements = WalkGraphics();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
    // The clip test keeps rows scrolled out of a list's viewport from being hit.
    if (!it->screenRect.Contains(p) || (it->clip && !it->clip->Contains(p))) continue;
    hits.push_back(it->graphic);
  }
  return hits;
}

GameObject* RaycastTop(glm::vec2 p) {
  const auto hits = RaycastAll(p);
  return hits.empty() ? nullptr : hits.front()->gameObject();
}

std::optional<UiRect> ScreenRectOf(const GameObject* object) {
  if (!object) return std::nullopt;
  const auto* rt = object->GetComponent<RectTransform>();
  if (!rt) return std::nullopt;
  return rt->ScreenRect();
}

// Returns the first match in object order, so duplicate names resolve to the earliest eligible
// one. An object without a RectTransform or an enabled root canvas is skipped and the search goes
// on.
GameObject* FindActiveWidget(const std::string& name) {
  for (GameObject* o : Engine::Instance().Objects()) {
    if (o->name() != name || !o->activeInHierarchy()) continue;
    const auto* rt = o->GetComponent<RectTransform>();
    if (!rt) continue;
    const Canvas* canvas = rt->RootCanvas();
    if (canvas && canvas->isEnabled()) return o;
  }
  return nullptr;
}

}  // namespace engine
