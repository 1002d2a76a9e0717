/*
 * Checks tween values and callbacks by ticking an engine by fixed steps. Tweens are created by
 * static calls that are not handed an engine, so the fixture's engine has to exist first; each
 * tick then passes new values to the setter and runs the update and completion callbacks.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/engine_fixture.h"

namespace {

class TweenTest : public ::testing::Test {
 protected:
  engine::Engine engine;
};

TEST_F(TweenTest, EasesOutQuadAndCompletesOnTheEndValue) {
  float value = 0;
  int completed = 0, updates = 0;
  engine::Tween::Float(0, 10, 1.0f, [&](float v) { value = v; })->OnUpdate([&] { ++updates; })->OnComplete([&] {
    ++completed;
  });
  engine.Tick(0.25);
  engine.Tick(0.25);
  EXPECT_NEAR(value, 7.5f, 1e-4);  // 1 - (1 - 0.5)^2
  engine.Tick(0.25);
  engine.Tick(0.25);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completed, 1);
  // One tick past the end: a finished tween makes no further callbacks, so updates stay at the 4
  // ticks that filled the second.
  engine.Tick(0.25);
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZero) {
  float scaled = 0, unscaled = 0;
  engine::Tween::Float(0, 1, 0.25f, [&](float v) { scaled = v; });
  engine::Tween::Float(0, 1, 0.25f, [&](float v) { unscaled = v; })->SetUpdate(true);
  // Both tweens are identical but for SetUpdate(true), so the scaled one staying at 0 shows what
  // that call changes.
  engine::Time::SetTimeScale(0);
  testsupport::Tick(engine, 30);
  EXPECT_FLOAT_EQ(scaled, 0);
  EXPECT_FLOAT_EQ(unscaled, 1);
}

TEST_F(TweenTest, ScaleTweenStopsWhenItsTargetIsDestroyed) {
  auto* go = engine.CreateGameObject("g");
  bool completed = false;
  engine::Tween::Scale(go->transform(), 2.0f, 1.0f)->OnComplete([&] { completed = true; });
  engine.Tick(0.25);
  EXPECT_GT(go->transform()->localScale().x, 1.0f);
  engine.Destroy(go);
  // Ten ticks add 2.5 s, well past the tween's 1 s, so it would have completed had its target
  // lived.
  for (int i = 0; i < 10; ++i) engine.Tick(0.25);
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine.tweens().Count(), 0u);
}

// The curve goes up, down and up again in equal thirds, so it ends on 1 and not back at the start.
TEST(EaseTest, FlashBlinksAndSettlesOnTheEnd) {
  EXPECT_FLOAT_EQ(engine::Evaluate(engine::Ease::Flash, 0), 0);
  EXPECT_NEAR(engine::Evaluate(engine::Ease::Flash, 1.0f / 3), 1, 1e-5);
  EXPECT_NEAR(engine::Evaluate(engine::Ease::Flash, 2.0f / 3), 0, 1e-5);
  EXPECT_NEAR(engine::Evaluate(engine::Ease::Flash, 1), 1, 1e-5);
}

}  // namespace
