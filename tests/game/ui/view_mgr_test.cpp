/*
 * Builds two views and their manager on the headless engine, switches between them, and checks how
 * long each change takes and in what order the views' hooks run. The views write their hooks into
 * one log, and tests add their own "callback" line there, so a single list comparison covers the
 * order across views and caller. Time is counted in frames of 1/60 s. The same scene can be built
 * with fades or with animator clips, whose ends arrive as events. The last test drives two
 * animator transitions directly, without manager or frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"
#include "game/ui/animator_base_view_animation.h"
#include "game/ui/base_view.h"
#include "game/ui/garage_view_animation.h"
#include "game/ui/view_mgr.h"
#include "support/engine_fixture.h"

namespace {
using namespace tombeck;
using Log = std::vector<std::string>;

// The tag in front of each line tells the two views apart in the shared log. `log` must be set
// before any hook runs, because the hooks dereference it unchecked.
class RecordingView : public BaseView {
 public:
  Log* log = nullptr;
  std::string tag;
  std::shared_ptr<ParamView> lastParam;

  void On_Setup(std::shared_ptr<ParamView> param) override {
    // Kept so a test can check that the very object passed to SwitchView arrives here, by
    // comparing pointers.
    lastParam = param;
    log->push_back(tag + ".On_Setup");
  }
  void On_Show(const std::any&) override { log->push_back(tag + ".On_Show"); }
  void On_Hide() override { log->push_back(tag + ".On_Hide"); }

 protected:
  void OnEnable() override { log->push_back(tag + ".activated"); }
  void OnDisable() override { log->push_back(tag + ".deactivated"); }
};

struct MyParam : ParamView {};

enum class Transition { Fade, Animator };

// The show clip lasts 0.3 s, the hide clip 0.2 s; each reports its end by an event.
std::shared_ptr<engine::AnimatorController> ViewClips(bool looping_show) {
  auto show = std::make_shared<engine::AnimationClip>();
  show->length = 0.3f;
  show->loop = looping_show;
  // The event sits at the clip's full length, so it marks the end of the show. Its name has to be
  // one the transition's OnAnimationEvent reacts to, or the show would not be reported as
  // finished.
  show->events = {{0.3f, "OnEvent_AnimationShow"}};
  auto hide = std::make_shared<engine::AnimationClip>();
  hide->length = 0.2f;
  hide->events = {{0.2f, "OnEvent_AnimationHide"}};
  auto c = std::make_shared<engine::AnimatorController>();
  c->states = {{"Show", show}, {"Hide", hide}};
  // "Out" has to equal the AnimName set in MakeView: hiding sets the trigger of that name, and
  // this transition uses it to reach the hide clip.
  c->transitions = {{"", "Hide", "Out", 1}};
  return c;
}

class ViewMgrTest : public testsupport::EngineTest {
 protected:
  // A start scene as the editor lays it out: the views under the canvas (only
  // the home view active), then the manager with its list.
  void Build(Transition transition = Transition::Fade, bool looping_show = false) {
    // The batch holds back activation until EndBatch. Without it OnEnable could run inside
    // AddComponent, while the view's `log` is still null, and the setting view would log an
    // activation before it is switched off.
    engine->BeginBatch();
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    home = MakeView(canvas, "Home", ViewIndex::HomeView, true, transition, looping_show);
    setting = MakeView(canvas, "Setting", ViewIndex::SettingView, false, transition, looping_show);
    mgr = engine->CreateGameObject("ViewMgr")->AddComponent<ViewMgr>();
    mgr->anchorView = canvas->transform();
    // The list has to be filled before the batch ends, since the manager registers its views and
    // starts showing home as the batch closes. Tests find both done right after Build.
    mgr->viewDatas = {home, setting};
    engine->EndBatch();
  }

  RecordingView* MakeView(engine::Canvas* canvas, const std::string& tag, ViewIndex index, bool active,
                          Transition transition, bool looping_show) {
    engine::GameObject* go =
        engine::CreateRect(tag + "View", canvas->transform(), engine::UiLayout::Fill())->gameObject();
    auto* group = go->AddComponent<engine::CanvasGroup>();
    // The inactive view starts transparent, so its first fade in has the whole way to go.
    group->SetAlpha(active ? 1 : 0);
    BaseViewAnimation* animation = nullptr;
    if (transition == Transition::Fade) {
      animation = go->AddComponent<BaseViewAnimation>();
    } else {
      auto* animator = go->AddComponent<engine::Animator>();
      animator->controller = ViewClips(looping_show);
      auto* a = go->AddComponent<AnimatorBaseViewAnimation>();
      a->AnimName = "Out";
      a->animator = animator;
      animation = a;
    }
    // The transition works on the same group that Alpha() reads, so the tests see the value the
    // fade leaves behind.
    animation->canvasGroup = group;
    auto* view = go->AddComponent<RecordingView>();
    view->log = &log;
    view->tag = tag;
    view->viewIndex = index;
    view->baseViewAnimation = animation;
    go->SetActive(active);
    return view;
  }

  // Seconds of frames until `done` holds (checked after each frame), or -1.
  double SecondsUntil(const std::function<bool()>& done, double limit = 3) {
    // The limit becomes a number of frames: the default 3 allows 180 ticks. If the condition first
    // holds after the 30th tick, the result is 30 / 60.0 = 0.5.
    for (int frame = 1; frame <= limit * 60; ++frame) {
      Tick();
      if (done()) return frame / 60.0;
    }
    return -1;
  }
  void Seconds(double s) {
    // The condition is never true, so the frames run to the limit and the -1 is of no interest.
    SecondsUntil([] { return false; }, s);
  }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  float Alpha(RecordingView* v) const { return v->GetComponent<engine::CanvasGroup>()->alpha(); }

  Log log;
  RecordingView* home = nullptr;
  RecordingView* setting = nullptr;
  ViewMgr* mgr = nullptr;
};

// Transitions complete in the tween step of a frame and a tween started by a
// completion starts on the next frame, so a timing is met within two frames.
constexpr double kFrames = 2.5 / 60;

// No frame has run when the first expectations are checked, so registration, activation and
// On_Setup all happen within Build. Only On_Show waits for the transition.
TEST_F(ViewMgrTest, CreationRegistersTheViewsAndShowsHomeInHalfASecond) {
  Build();
  EXPECT_EQ(mgr->dictionary_View.size(), 2u);
  EXPECT_EQ(mgr->_nowView.Get(), home);
  EXPECT_EQ(log, (Log{"Home.activated", "Home.On_Setup"}));
  // Home starts at alpha 1: its first show changes nothing visible but still takes 0.5 s.
  const double t = SecondsUntil([&] { return Logged("Home.On_Show"); });
  // The small tolerance absorbs rounding, and a timeout's -1 fails here too. With kFrames above,
  // frames 30 to 32 pass and frame 33 (0.55 s) is too late.
  EXPECT_GE(t, 0.5 - 1e-9);
  EXPECT_LE(t, 0.5 + kFrames);
  EXPECT_EQ(Alpha(home), 1);
  EXPECT_FALSE(setting->gameObject()->activeSelf());
}

// The second is made of two fades of 0.5 s, home out and then setting in, which do not overlap.
TEST_F(ViewMgrTest, ASwitchHidesThenShowsInOrderAndTakesOneSecond) {
  Build();
  // Lets home's opening show finish first. Otherwise its On_Show could still be pending and end up
  // in the log being compared.
  Seconds(1);
  log.clear();
  auto param = std::make_shared<MyParam>();
  mgr->SwitchView(ViewIndex::SettingView, param, [&](const std::any& data) {
    EXPECT_FALSE(data.has_value());
    log.push_back("callback");
  });
  // The wait ends on the frame that logs "callback", yet the list below already holds
  // Setting.On_Show, so both must run in the same frame.
  const double t = SecondsUntil([&] { return Logged("callback"); });
  EXPECT_GE(t, 1.0 - 1e-9);
  EXPECT_LE(t, 1.0 + kFrames);
  // The hidden view's On_Hide runs after the next view's On_Setup; the caller hears before On_Show.
  EXPECT_EQ(log, (Log{"Home.deactivated", "Setting.activated", "Setting.On_Setup", "Home.On_Hide", "callback",
                      "Setting.On_Show"}));
  EXPECT_EQ(setting->lastParam, param);
  EXPECT_EQ(mgr->_nowView.Get(), setting);
  EXPECT_FALSE(home->gameObject()->activeSelf());
  EXPECT_EQ(Alpha(home), 0);
  EXPECT_EQ(Alpha(setting), 1);
}

// The current view gets no shortcut: it is deactivated, activated and set up like any other
// target.
TEST_F(ViewMgrTest, SwitchingToTheCurrentViewHidesAndShowsItAgain) {
  Build();
  Seconds(1);
  log.clear();
  mgr->SwitchView(ViewIndex::HomeView, nullptr, [&](const std::any&) { log.push_back("callback"); });
  const double t = SecondsUntil([&] { return Logged("Home.On_Show"); });
  EXPECT_LE(t, 1.0 + kFrames);
  // On_Setup comes before On_Hide here as well, now on one object. A view that releases in On_Hide
  // what On_Setup prepared would therefore lose it when switched to itself.
  EXPECT_EQ(log,
            (Log{"Home.deactivated", "Home.activated", "Home.On_Setup", "Home.On_Hide", "callback", "Home.On_Show"}));
  EXPECT_TRUE(home->gameObject()->activeSelf());
  EXPECT_EQ(Alpha(home), 1);
}

TEST_F(ViewMgrTest, HideCurrentViewThenSwitchShowsWithoutAHideStep) {
  Build();
  Seconds(1);
  int hidden = 0;
  mgr->HideCurrentView([&](const std::any& data) {
    EXPECT_FALSE(data.has_value());
    ++hidden;
  });
  EXPECT_LE(SecondsUntil([&] { return hidden == 1; }), 0.5 + kFrames);
  // The manager has forgotten the view by the time the callback has run, which is why the switch
  // further down has nothing to hide.
  EXPECT_FALSE(mgr->_nowView);
  EXPECT_FALSE(home->gameObject()->activeSelf());

  // With no view current, hiding is a no-op that never calls back.
  mgr->HideCurrentView([&](const std::any&) { ++hidden; });
  Seconds(1);
  EXPECT_EQ(hidden, 1);

  log.clear();
  bool shown = false;
  mgr->SwitchView(ViewIndex::SettingView, nullptr, [&](const std::any&) { shown = true; });
  const double t = SecondsUntil([&] { return shown; });
  // Half of a normal switch, since only the fade in remains. The log accordingly has no line from
  // home.
  EXPECT_GE(t, 0.5 - 1e-9);
  EXPECT_LE(t, 0.5 + kFrames);
  EXPECT_EQ(log, (Log{"Setting.activated", "Setting.On_Setup", "Setting.On_Show"}));
}

// Build registers only home and setting, so the lookup of ShopView throws. The second of frames
// afterwards would reveal a hide that had been started before the throw.
TEST_F(ViewMgrTest, AnUnregisteredViewIsRefusedBeforeAnythingIsHidden) {
  Build();
  Seconds(1);
  log.clear();
  EXPECT_THROW(mgr->SwitchView(ViewIndex::ShopView), std::out_of_range);
  Seconds(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(mgr->_nowView.Get(), home);
  EXPECT_EQ(Alpha(home), 1);
}

// OnShow is called on the view itself, so the error comes from the view and not from the manager's
// lookup.
TEST_F(ViewMgrTest, AViewWithoutATransitionCannotBeShown) {
  Build();
  setting->baseViewAnimation.Reset();
  EXPECT_THROW(setting->OnShow([](const std::any&) {}), std::logic_error);
}

TEST_F(ViewMgrTest, AnimatorTransitionsFinishOnTheirClipEvents) {
  Build(Transition::Animator);
  EXPECT_LE(SecondsUntil([&] { return Logged("Home.On_Show"); }), 0.3 + kFrames);
  log.clear();
  mgr->SwitchView(ViewIndex::SettingView, nullptr, [&](const std::any&) { log.push_back("callback"); });
  const double t = SecondsUntil([&] { return Logged("callback"); });
  EXPECT_GE(t, 0.5 - 1e-9);  // 0.2 s hide clip, then the 0.3 s show clip from activation
  // One frame more than the fades are given: 0.5 s is frame 30, and frames up to 33 pass.
  EXPECT_LE(t, 0.5 + 3.5 / 60);
  EXPECT_EQ(log, (Log{"Home.deactivated", "Setting.activated", "Setting.On_Setup", "Home.On_Hide", "callback",
                      "Setting.On_Show"}));
}

TEST_F(ViewMgrTest, ALoopingShowClipRunsTheCallbackAndOnShowOnEveryLap) {
  Build(Transition::Animator, /*looping_show=*/true);
  // Home's clip loops too. Its first lap ends at 0.3 s and the next would end at 0.6 s, so the
  // switch starts between two laps.
  Seconds(0.35);
  int callbacks = 0;
  mgr->SwitchView(ViewIndex::SettingView, nullptr, [&](const std::any&) { ++callbacks; });
  // Counted from the switch, the hide ends at 0.2 s and the show laps at 0.5 s and 0.8 s. Stopping
  // near 0.9 s leaves out the third lap, due at 1.1 s.
  Seconds(0.2 + 0.3 * 2 + 0.1);
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Setting.On_Show"), 2);
}

// Showing with no callback: the animator transition keeps what it stored, the garage one clears it.
using AnimatorViewTransitionTest = testsupport::EngineTest;

TEST_F(AnimatorViewTransitionTest, ShowWithoutACallbackKeepsOrClearsTheStoredOne) {
  engine::GameObject* go = engine->CreateGameObject("View");
  auto* animator = go->AddComponent<engine::Animator>();
  auto* keeps = go->AddComponent<AnimatorBaseViewAnimation>();
  auto* clears = go->AddComponent<GarageViewAnimation>();
  // One animator serves both transitions, so the trigger checks below tell them apart by trigger
  // name alone.
  keeps->animator = clears->animator = animator;
  keeps->AnimName = "Out";
  int kept = 0, cleared = 0, hidden = 0;
  keeps->On_ShowView([&](const std::any&) { ++kept; });
  clears->On_ShowView([&](const std::any&) { ++cleared; });
  keeps->On_ShowView({});
  clears->On_ShowView({});
  // The events are delivered by hand, so the result depends on the stored callbacks and not on
  // clip timing. This call makes `kept` 1 and the direct call below makes it 2.
  keeps->OnAnimationEvent("OnEvent_AnimationShow");
  clears->OnAnimationEvent("OnEvent_AnimationShow");
  keeps->OnEvent_AnimationShow();  // stored callbacks are not cleared once called
  EXPECT_EQ(kept, 2);
  EXPECT_EQ(cleared, 0);

  clears->On_HideView([&] { ++hidden; });
  // The garage transition uses the fixed trigger "Hide", while the other one uses whatever
  // AnimName holds.
  EXPECT_TRUE(animator->IsTriggerSet("Hide"));
  keeps->On_HideView({});
  EXPECT_TRUE(animator->IsTriggerSet("Out"));
  clears->OnAnimationEvent("OnEvent_AnimationHide");
  // An event name the transition does not know is ignored, so `hidden` stays at 1.
  clears->OnAnimationEvent("SomethingElse");
  EXPECT_EQ(hidden, 1);
}

}  // namespace
