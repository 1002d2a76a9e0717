/*
 * Steps an engine through simulated seconds and checks how an Animator moves between states,
 * drives a CanvasGroup's alpha and sends clip events. The helpers build a small controller, and
 * the fixture puts the animator, the group and a recorder on one object. Events arrive at the
 * recorder, which can act back on the object or the animator from inside the handler. Activating
 * the object is what starts the controller, so each test goes through Play first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_event_receiver.h"
#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/canvas_group.h"
#include "support/engine_fixture.h"

namespace {

// Records the events it gets; can deactivate its object on one of them.
class EventRecorder : public engine::Component, public engine::AnimationEventReceiver {
 public:
  void OnAnimationEvent(const std::string& function) override {
    // Recorded before acting, so the event that switches the object off is itself in the list.
    seen.push_back(function);
    if (function == deactivate_on) gameObject()->SetActive(false);
    if (function == trigger_on) GetComponent<engine::Animator>()->SetTrigger("Hide");
  }
  std::vector<std::string> seen;
  std::string deactivate_on, trigger_on;
};

std::shared_ptr<engine::AnimationClip> Clip(std::string name, float length, bool loop,
                                            std::vector<engine::AnimationEvent> events) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->loop = loop;
  clip->events = std::move(events);
  return clip;
}

// Show (0.5 s, event at its end) → Idle, or Show looping; a "Hide" trigger from anywhere → Hide
// (0.5 s, event at its end).
std::shared_ptr<engine::AnimatorController> ViewController(bool looping_show = false) {
  auto c = std::make_shared<engine::AnimatorController>();
  // The event sits exactly at the clip's length, so it must still fire when the state is left at
  // that same moment.
  auto show = Clip("Show", 0.5f, looping_show, {{0.5f, "OnEvent_AnimationShow"}});
  // Alpha rises from 0 to 1 over the clip's 0.5 s, so 0.25 s in it should be near 0.5.
  show->tracks.push_back(engine::CanvasGroupAlphaTrack({{{0, 0}, {0.5f, 1}}}));
  c->states = {{"Show", show},
               {"Idle", Clip("Idle", 1, true, {})},
               {"Hide", Clip("Hide", 0.5f, false, {{0.5f, "OnEvent_AnimationHide"}})}};
  c->entryState = "Show";
  c->transitions = {{"", "Hide", "Hide", 1}};
  // With no trigger named, the end of the clip is what leads to Idle. The looping variant leaves
  // this out so that Show stays current and can repeat its event.
  if (!looping_show) c->transitions.push_back({"Show", "Idle", "", 1});
  return c;
}

class AnimatorTest : public testsupport::EngineTest {
 protected:
  AnimatorTest() {
    view = engine->CreateGameObject("View");
    group = view->AddComponent<engine::CanvasGroup>();
    animator = view->AddComponent<engine::Animator>();
    recorder = view->AddComponent<EventRecorder>();
  }
  void Seconds(double s) { TickSeconds(s); }
  // The controller is set before activation, since activation enters its entry state. Switching
  // the object off first makes the switch back on a real activation.
  void Play(std::shared_ptr<engine::AnimatorController> c) {
    animator->controller = std::move(c);
    view->SetActive(false);
    view->SetActive(true);
  }
  engine::GameObject* view;
  engine::CanvasGroup* group;
  engine::Animator* animator;
  EventRecorder* recorder;
};

TEST_F(AnimatorTest, EntryClipPlaysItsTracksAndEventThenTheTriggerLeadsToHide) {
  Play(ViewController());
  Seconds(0.25);
  EXPECT_TRUE(animator->IsInState("Show"));
  // The tolerance of 0.05 equals 0.025 s of the clip, which leaves room for time advancing in
  // whole frames.
  EXPECT_NEAR(group->alpha(), 0.5f, 0.05f);
  EXPECT_TRUE(recorder->seen.empty());
  Seconds(0.3);
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"OnEvent_AnimationShow"}));
  // Exact, unlike the check above: a frame that steps past 0.5 s must still leave the track on its
  // last key.
  EXPECT_EQ(group->alpha(), 1);
  EXPECT_TRUE(animator->IsInState("Idle"));  // exit time
  Seconds(2);
  EXPECT_EQ(recorder->seen.size(), 1u);

  animator->SetTrigger("Hide");
  Seconds(0.4);
  EXPECT_TRUE(animator->IsInState("Hide"));
  EXPECT_FALSE(animator->IsTriggerSet("Hide"));  // consumed
  Seconds(0.2);
  EXPECT_EQ(recorder->seen.back(), "OnEvent_AnimationHide");
}

TEST_F(AnimatorTest, ALoopingClipFiresItsEventEveryLap) {
  Play(ViewController(/*looping_show=*/true));
  Seconds(1.6);
  EXPECT_EQ(recorder->seen.size(), 3u);  // at 0.5, 1.0, 1.5
}

TEST_F(AnimatorTest, ActivationStartsOverInTheEntryStateWithNoTriggerSet) {
  Play(ViewController());
  Seconds(1);
  // No time passes between this and the deactivation, so the trigger is still pending when the
  // object goes off. If it survived, the animator would go to Hide instead of playing Show again.
  animator->SetTrigger("Hide");
  view->SetActive(false);
  view->SetActive(true);
  EXPECT_TRUE(animator->IsInState("Show"));
  EXPECT_FALSE(animator->IsTriggerSet("Hide"));
  Seconds(0.6);
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"OnEvent_AnimationShow", "OnEvent_AnimationShow"}));
}

TEST_F(AnimatorTest, AHandlerThatDeactivatesTheObjectStopsTheFrame) {
  // Two events in one frame: the first handler deactivates, the second must not run.
  auto c = std::make_shared<engine::AnimatorController>();
  // The events lie 0.001 s apart at the very start of the clip, so one frame covers both. The
  // first also needs an event at time 0 to fire.
  c->states = {{"Hide", Clip("Hide", 0.1f, false, {{0.0f, "First"}, {0.001f, "Second"}})}};
  recorder->deactivate_on = "First";
  Play(c);
  Seconds(0.1);
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"First"}));
  EXPECT_FALSE(view->activeSelf());
}

TEST_F(AnimatorTest, ATriggerSetByAnEventIsTakenOnTheNextFrame) {
  recorder->trigger_on = "OnEvent_AnimationShow";
  Play(ViewController());
  Seconds(0.55);
  EXPECT_TRUE(animator->IsInState("Hide"));
  // Hide was entered before 0.55 s and lasts 0.5 s, so its closing event is due by the 1.05 s
  // reached here.
  Seconds(0.5);
  EXPECT_EQ(recorder->seen.back(), "OnEvent_AnimationHide");
}

TEST_F(AnimatorTest, UnscaledTimeKeepsPlayingAtTimeScaleZero) {
  Play(ViewController());
  engine->time().timeScale = 0;
  Seconds(1);
  EXPECT_TRUE(recorder->seen.empty());
  // The clip has not moved during the scaled second, so 0.55 s of unscaled time is needed to pass
  // its event at 0.5 s.
  animator->unscaledTime = true;
  Seconds(0.55);
  EXPECT_EQ(recorder->seen.size(), 1u);
}

}  // namespace
