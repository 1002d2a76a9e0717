/*
 * Checks how loading a scene replaces the objects of the one before. SetUp only registers two
 * builder callbacks; objects appear when a load runs them. LoadScene takes effect before it
 * returns, while LoadSceneAsync hands back an operation that a later tick completes, and kept
 * objects outlast both.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace {

class Marker : public engine::Component {};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.RegisterScene(0, "Boot", [this] {
      kept = engine.CreateGameObject("Kept");
      engine.DontDestroyOnLoad(kept);
      engine.CreateGameObject("BootOnly")->AddComponent<Marker>();
    });
    engine.RegisterScene(1, "Start", [this] { engine.CreateGameObject("StartOnly"); });
  }
  engine::Engine engine;
  engine::GameObject* kept = nullptr;
};

TEST_F(SceneTest, AsyncLoadCompletesOnALaterFrameAndReplacesTheScene) {
  engine.LoadScene(0);
  EXPECT_EQ(engine.activeScene(), 0);
  auto op = engine.LoadSceneAsync(1);
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->isDone());
  EXPECT_NE(engine.Find("BootOnly"), nullptr);
  engine.Tick(0.016);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(engine.activeScene(), 1);
  EXPECT_EQ(engine.activeSceneName(), "Start");
  EXPECT_EQ(engine.Find("BootOnly"), nullptr);
  EXPECT_NE(engine.Find("StartOnly"), nullptr);
  EXPECT_NE(engine.Find("Kept"), nullptr);
  EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr);
}

TEST_F(SceneTest, UnknownScenesGiveNoOperation) {
  EXPECT_EQ(engine.LoadSceneAsync(7), nullptr);
  EXPECT_EQ(engine.LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_NE(engine.LoadSceneAsync("Start"), nullptr);
}

TEST_F(SceneTest, ChildrenOfKeptObjectsSurvive) {
  engine.LoadScene(0);
  // `kept` is null until scene 0's builder has run, so the load above must come first. The child
  // is never marked itself; it survives through its parent.
  engine.CreateGameObject("Child", kept->transform());
  engine.LoadScene(1);
  EXPECT_NE(engine.Find("Child"), nullptr);
}

}  // namespace
