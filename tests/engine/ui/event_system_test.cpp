/*
 * Drives the event system with simulated fingers and checks which widget answers: clicks, sounds,
 * stacking order, disabled controls and scrolling lists. Fixture helpers such as Down, MoveTo, Up
 * and Tap take a point in screen pixels; listeners on the widgets record what reached them in a
 * vector that the test then compares. The first fixture places buttons at known corners, the
 * second builds a ten-row list, and a third repeats that list on a screen twice as large to
 * separate pixels from canvas units.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/event_system.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "ui_fixture.h"

namespace {
using engine::UiLayout;

class EventSystemTest : public ui_test::UiFixture {
 protected:
  // A 200×100 button with its lower-left corner at (100, 100).
  engine::Button* MakeButton(const std::string& name, glm::vec2 corner = {100, 100}) {
    // With the pivot set to (0, 0) below, `corner` is the button's lower-left corner. The default
    // button covers 100..300 across and 100..200 up, so (150, 150) is on it and (600, 600) is not.
    auto* b = engine::CreateButton(name, root(), UiLayout::At({0, 0}, corner, {200, 100}), name);
    b->GetComponent<engine::RectTransform>()->pivot = {0, 0};
    // `name` is captured by value, since the listener outlives this call.
    b->onClick.Add([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
};

TEST_F(EventSystemTest, AClickNeedsThePressAndTheReleaseOnTheButton) {
  MakeButton("btn");
  const glm::vec2 on{150, 150}, off{600, 600};
  struct Case {
    const char* what;
    std::vector<glm::vec2> path;  // down at the first point, moves, up at the last
    bool cancel;
    int clicks;
  };
  // The last case shows that leaving the button doesn't give up the press: (160, 140) is on it
  // again when the finger lifts.
  const std::vector<Case> cases{
      {"down and up on it", {on, on}, false, 1},
      {"down on it, up elsewhere", {on, off}, false, 0},
      {"down elsewhere, up on it", {off, on}, false, 0},
      {"down on it, cancelled on it", {on, on}, true, 0},
      {"off and back on before the release", {on, off, {160, 140}}, false, 1},
  };
  for (const Case& c : cases) {
    clicks.clear();
    Down(0, c.path.front());
    // Only the points between the first and the last are moves. A two-point path has none, so the
    // finger goes straight from press to release; the three-point path makes one move, to `off`.
    for (std::size_t i = 1; i + 1 < c.path.size(); ++i) MoveTo(0, c.path[i]);
    if (c.cancel)
      Cancel(0, c.path.back());
    else
      Up(0, c.path.back());
    EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks) << c.what;
  }
}

// One sound a press: the click, a listener's own sound in its place, or the
// answer a listener gave (a refusal).
TEST_F(EventSystemTest, APressIsHeardOnceWithTheClickOrTheSoundThatAnsweredIt) {
  struct Case {
    const char* what;
    std::function<void()> listener;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {"plain", [] {}, {"click"}},
      {"a chime of its own", [] { engine::Audio::Play("reserve"); }, {"reserve"}},
      {"refused", [] { engine::Button::AnswerWith("cancel"); }, {"cancel"}},
  };
  for (const auto& c : cases) {
    engine::Button* button = MakeButton(c.what);
    button->onClick.Add(c.listener);
    std::vector<std::string> heard;
    // The hook refers to the local `heard`, so it has to be cleared before that vector goes out of
    // scope at the end of the pass.
    engine->app().playSoundHook = [&](const std::string& name) { heard.push_back(name); };
    Down(0, {150, 150});
    Up(0, {150, 150});
    engine->app().playSoundHook = nullptr;
    EXPECT_EQ(heard, c.heard) << c.what;
    // The buttons of all cases share one place, so a finished one is hidden to keep it out of the
    // next case's press.
    button->gameObject()->SetActive(false);
  }
  std::vector<std::string> heard;
  engine->app().playSoundHook = [&](const std::string& name) { heard.push_back(name); };
  // No press is under way here, so the answer has no click to replace and is heard by itself.
  engine::Button::AnswerWith("cancel");  // a key doing a button's job
  engine->app().playSoundHook = nullptr;
  EXPECT_EQ(heard, (std::vector<std::string>{"cancel"}));
}

TEST_F(EventSystemTest, TheTopmostRaycastTargetTakesTheTouch) {
  engine::Button* under = MakeButton("under");
  // Covers 150..350 by 120..220 and overlaps the first button, so (200, 150) lies on both. Being
  // created later, it is the later sibling and on top.
  MakeButton("over", {150, 120});
  Tap({200, 150});
  EXPECT_EQ(clicks, (std::vector<std::string>{"over"}));
  under->transform()->SetAsLastSibling();
  Tap({200, 150});
  EXPECT_EQ(clicks.back(), "under");

  // A label over the button lets the touch through; a raycast image does not.
  clicks.clear();
  engine::CreateText("Caption", root(), UiLayout::Fill(), "caption");
  Tap({200, 150});
  // Fully transparent, yet it still takes touches: what counts is being a raycast target, not
  // being visible.
  engine::Image* veil = engine::CreateImage("Veil", root(), UiLayout::Fill(), glm::vec4(0));
  Tap({200, 150});
  // Of the two taps since the clear, the one through the label reached the button and the one on
  // the veil did not.
  EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
  // A group that does not block raycasts hides its graphics from touches.
  veil->gameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  Tap({200, 150});
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EventSystemTest, ButtonsOutsideInteractionDoNothing) {
  engine::Button* b = MakeButton("btn");
  b->interactable = false;
  Tap({150, 150});
  b->interactable = true;
  // The group sits on the button's own object, so this shows that a group can switch off a button
  // whose own `interactable` is true.
  auto* group = b->gameObject()->AddComponent<engine::CanvasGroup>();
  group->interactable = false;
  Tap({150, 150});
  group->interactable = true;
  b->gameObject()->SetActive(false);
  Tap({150, 150});
  EXPECT_TRUE(clicks.empty());
  // The closing tap at the same point clicks once, which shows that the silent taps before it were
  // aimed correctly and that each switch can be undone.
  b->gameObject()->SetActive(true);
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(EventSystemTest, PointerOverInterfaceIsAnsweredPerFinger) {
  engine::Button* b = MakeButton("btn");
  Down(0, {150, 150});  // on the button
  Down(1, {900, 500});  // open screen
  EXPECT_TRUE(engine::EventSystem::IsPointerOverGameObject(0));
  EXPECT_FALSE(engine::EventSystem::IsPointerOverGameObject(1));
  EXPECT_FALSE(engine::EventSystem::IsPointerOverGameObject(7));  // no such finger
  // This finger went down on open screen, so the answer follows where a finger is now and not
  // where it started.
  MoveTo(1, {120, 120});
  EXPECT_TRUE(engine::EventSystem::IsPointerOverGameObject(1));
  // Finger 0 hasn't moved; hiding what lies under it is enough to change the answer.
  b->gameObject()->SetActive(false);
  EXPECT_FALSE(engine::EventSystem::IsPointerOverGameObject(0));
  Up(0, {150, 150});
  EXPECT_FALSE(engine::EventSystem::IsPointerOverGameObject(0));
  // Without an event system nothing is over the interface.
  b->gameObject()->SetActive(true);
  // Finger 1 is still down at (120, 120) over the visible button, so the answer can only turn
  // false because of the disabled event system.
  events_->SetEnabled(false);
  EXPECT_FALSE(engine::EventSystem::IsPointerOverGameObject(1));
}

TEST_F(EventSystemTest, WidgetsAreFoundByNameOnlyWhileActive) {
  engine::Button* b = MakeButton("btn_HouseShop");
  // Shares the button's name, so the lookup has to skip it both while the button is active and
  // after it is hidden.
  engine->CreateGameObject("btn_HouseShop");  // not a widget
  EXPECT_EQ(engine::FindActiveWidget("btn_HouseShop"), b->gameObject());
  b->gameObject()->SetActive(false);
  EXPECT_EQ(engine::FindActiveWidget("btn_HouseShop"), nullptr);
  EXPECT_EQ(engine::FindActiveWidget("nothing"), nullptr);
}

TEST_F(EventSystemTest, TheDrawListTellsAPressedOrDisabledControl) {
  engine::Button* b = MakeButton("btn");
  // Builds the draw list anew on every call, so each check sees the state at that moment. at(0)
  // throws if nothing is drawn.
  auto state = [&] { return engine::DrawList().at(0).state; };
  EXPECT_EQ(state(), engine::UiDrawItem::State::Normal);
  Down(0, {150, 150});
  EXPECT_EQ(state(), engine::UiDrawItem::State::Pressed);
  Up(0, {150, 150});
  b->interactable = false;
  EXPECT_EQ(state(), engine::UiDrawItem::State::Disabled);
}

class ScrollListTest : public ui_test::UiFixture {
 protected:
  // The screen size is a parameter so that a derived fixture can run the same list at another
  // scale.
  explicit ScrollListTest(int w = 1280, int h = 720) : UiFixture(w, h) {
    // A 300-unit viewport at the bottom-left corner, ten 100-unit rows without gaps.
    list = engine::CreateScrollList("List", root(), UiLayout::At({0, 0}, {0, 0}, {400, 300}));
    list->GetComponent<engine::RectTransform>()->pivot = {0, 0};
    // Without gaps or padding, row i spans 100·i to 100·(i + 1) units below the top of the
    // content, which the tap points below are worked out from.
    list->spacing = list->paddingTop = list->paddingBottom = 0;
    for (int i = 0; i < 10; ++i) {
      auto* row = engine::CreateButton("HouseItem_" + std::to_string(i), list->content->transform(),
                                       UiLayout::At({0, 1}, {0, 0}, {0, 100}), "row");
      row->onClick.Add([this, i] { clicked.push_back(i); });
    }
    // One frame runs before the test body, so that the rows are laid out before a test asks for
    // heights or taps them.
    Frame();
  }
  engine::ScrollList* list = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollListTest, RowsStackTopDownAndOnlyTheVisibleOnesTakeTouches) {
  // Ten rows of 100 units make 1000; less the 300 of the viewport, 700 are left to scroll.
  EXPECT_FLOAT_EQ(list->contentHeight(), 1000);
  EXPECT_FLOAT_EQ(list->MaxScroll(), 700);
  Tap({200, 250});  // first row: 200..300
  Tap({200, 50});   // third row: 0..100
  EXPECT_EQ(clicked, (std::vector<int>{0, 2}));
}

TEST_F(ScrollListTest, DraggingScrollsAndClicksNothing) {
  Down(0, {200, 150});
  // Five steps of 30 pixels. The position afterwards is the full 150, so no distance is lost
  // before the drag takes hold, and the release over a row must not count as a click.
  Drag(0, {200, 150}, {200, 300}, 5);  // 150 pixels up
  Up(0, {200, 300});
  EXPECT_TRUE(clicked.empty());
  EXPECT_FLOAT_EQ(list->scrollPosition(), 150);
  Tap({200, 290});  // 10 units below the top edge + 150 scrolled → row 1
  Tap({200, 320});  // row 1 reaches up to 350, but above the viewport it is clipped
  EXPECT_EQ(clicked, (std::vector<int>{1}));
  // Far past the end, so the position is held at MaxScroll, 700.
  list->SetScrollPosition(5000);
  EXPECT_FLOAT_EQ(list->scrollPosition(), 700);
  // 290 units below the viewport's top plus 700 scrolled is 990, inside row 9 (900..1000).
  Tap({200, 10});  // the last row, at the bottom
  EXPECT_EQ(clicked.back(), 9);
}

class ScrollListAt2x : public ScrollListTest {
 protected:
  // Twice the default size in both directions, which makes one canvas unit two pixels while the
  // list keeps its size in units.
  ScrollListAt2x() : ScrollListTest(2560, 1440) {}
};

TEST_F(ScrollListAt2x, ADragScrollsByCanvasUnits) {
  Down(0, {400, 200});
  // The start is (200, 100) in canvas units, inside the 400×300 list. A list that scrolled by raw
  // pixels would end at 400 instead of 200.
  Drag(0, {400, 200}, {400, 600}, 4);  // 100 pixels per frame, 400 in all
  Up(0, {400, 600});
  EXPECT_FLOAT_EQ(list->scrollPosition(), 200);  // 2 pixels per canvas unit
}

}  // namespace
