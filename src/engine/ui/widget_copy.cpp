/*
 * Duplicates an object tree in two passes: Check walks the whole source and throws on a component
 * without an exact-type copier, then Copy walks it again and creates the objects inside one engine
 * batch. Both passes look components up in the same static table through CopierOf, which is why
 * Copy can use the result without testing it. Supporting another component kind takes one more
 * entry in that table.
 */
#include "engine/ui/widget_copy.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

void CopyGraphic(const engine::Graphic& from, engine::Graphic& to) {
  to.color = from.color;
  to.raycastTarget = from.raycastTarget;
}

// One row of the table. copy casts without checking, so it may run only on a component that
// handles has accepted.
struct Copier {
  std::function<bool(const engine::Component&)> handles;
  std::function<void(const engine::Component&, engine::GameObject&)> copy;
};

template <class T>
Copier For(std::function<void(const T&, T&)> fields) {
  // typeid compares the dynamic type, so an object of a class derived from T does not match here;
  // a dynamic_cast would have accepted it.
  return {[](const engine::Component& c) { return typeid(c) == typeid(T); },
          [fields](const engine::Component& c, engine::GameObject& to) {
            fields(static_cast<const T&>(c), *to.AddComponent<T>());
          }};
}

// By exact type: a subclass would lose what it adds.
const std::vector<Copier>& Copiers() {
  static const std::vector<Copier> copiers = {
      For<engine::Transform>([](const engine::Transform&, engine::Transform&) {}),  // copied with the object
      For<engine::RectTransform>([](const engine::RectTransform& f, engine::RectTransform& t) {
        t.anchorMin = f.anchorMin;
        t.anchorMax = f.anchorMax;
        t.pivot = f.pivot;
        t.anchoredPosition = f.anchoredPosition;
        t.sizeDelta = f.sizeDelta;
      }),
      For<engine::Image>([](const engine::Image& f, engine::Image& t) {
        CopyGraphic(f, t);
        t.sprite = f.sprite;
        t.fillMethod = f.fillMethod;
        t.fillOrigin = f.fillOrigin;
        t.fillClockwise = f.fillClockwise;
        t.SetFillAmount(f.fillAmount());
      }),
      For<engine::Text>([](const engine::Text& f, engine::Text& t) {
        CopyGraphic(f, t);
        t.text = f.text;
        t.fontSize = f.fontSize;
        t.alignment = f.alignment;
        t.font = f.font;
      }),
      For<engine::Button>([](const engine::Button& f, engine::Button& t) { t.interactable = f.interactable; }),
      For<engine::CanvasGroup>([](const engine::CanvasGroup& f, engine::CanvasGroup& t) {
        t.interactable = f.interactable;
        t.blocksRaycasts = f.blocksRaycasts;
        t.SetAlpha(f.alpha());
      }),
  };
  return copiers;
}

const Copier* CopierOf(const engine::Component& c) {
  for (const Copier& copier : Copiers())
    if (copier.handles(c)) return &copier;
  return nullptr;
}

void Check(const engine::GameObject& source) {
  for (const auto& c : source.components())
    if (!CopierOf(*c))
      throw std::invalid_argument("CopyWidgetTree: '" + source.name() + "' carries a " + c->ClassName() +
                                  ", which a widget copy cannot take");
  for (const engine::GameObject* child : source.ChildObjects()) Check(*child);
}

engine::GameObject* Copy(const engine::GameObject& source, engine::Transform* parent) {
  engine::GameObject* copy = engine::Engine::Instance().CreateGameObject(source.name(), parent);
  const engine::Transform& from = *source.transform();
  copy->transform()->SetLocalPosition(from.localPosition());
  copy->transform()->SetLocalRotation(from.localRotation());
  copy->transform()->SetLocalScale(from.localScale());
  // The new object already has its transform, filled in above, so the source's is skipped. The
  // table's empty Transform entry exists only so that Check accepts it.
  for (const auto& c : source.components())
    if (c.get() != source.transform()) CopierOf(*c)->copy(*c, *copy);
  for (const engine::GameObject* child : source.ChildObjects()) Copy(*child, copy->transform());
  // This takes the object's own flag, not its effective state, so a child that is active under an
  // inactive parent stays marked active in the copy.
  copy->SetActive(source.activeSelf());
  return copy;
}

}  // namespace

engine::GameObject* CopyWidgetTree(const engine::GameObject& source, engine::Transform* parent) {
  Check(source);
  engine::Engine& engine = engine::Engine::Instance();
  engine.BeginBatch();
  engine::GameObject* copy = nullptr;
  try {
    copy = Copy(source, parent);
  } catch (...) {
    // BeginBatch needs its EndBatch on the throwing path too, or the engine would be left inside
    // the batch for later callers.
    engine.EndBatch();
    throw;
  }
  engine.EndBatch();
  return copy;
}

}  // namespace engine
