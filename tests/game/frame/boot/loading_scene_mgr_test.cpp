/*
 * Drives the loading screen frame by frame: it appears at once at 10%, the scene loads, the bar
 * fills over two seconds, the callback runs and the screen hides. The fixture builds the loader
 * with its image and label in a boot scene and registers one start scene to load. Further tests
 * cover the optional showWhen condition, loading by name, a routine not yet started and a scene
 * that does not exist.
 */
#include "game/frame/boot/loading_scene_mgr.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/engine_fixture.h"

namespace {

using tombeck::LoadingSceneMgr;

class LoadingSceneMgrTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    engine::Debug::Clear();
    engine->RegisterScene(0, "Boot", [this] {
      auto* root = engine->CreateGameObject("Loader");
      // The loader must outlive the scene it was made in; otherwise the change to the start scene
      // would destroy it in the middle of its own routine and leave the fixture's pointer
      // dangling.
      engine->DontDestroyOnLoad(root);
      loader = root->AddComponent<LoadingSceneMgr>();
      loader->uiObject = engine->CreateGameObject("LoadingScreen", root->transform());
      loader->loadingProgressImage = loader->uiObject->AddComponent<engine::Image>();
      loader->progressLB =
          engine->CreateGameObject("Percent", loader->uiObject->transform())->AddComponent<engine::Text>();
      loader->uiObject->SetActive(false);
    });
    engine->RegisterScene(1, "Start", [this] { engine->CreateGameObject("StartScreen"); });
    engine->LoadScene(0);
  }
  void Frame() { Tick(); }

  LoadingSceneMgr* loader = nullptr;
};

TEST_F(LoadingSceneMgrTest, ByIndexShowsTenPercentThenFillsOverTwoSecondsThenCallsBack) {
  int called = 0;
  std::set<std::string> seen;
  loader->LoadSceneByIndex(1, [&] {
    ++called;
    EXPECT_FALSE(engine::Debug::Contains("Loading Scene Complete!")) << "the callback comes before the log line";
  });
  // No frame has run yet, so the call itself must show the screen and set the first values.
  EXPECT_TRUE(loader->uiObject->activeSelf());
  EXPECT_EQ(loader->progressLB->text, "10%");
  EXPECT_FLOAT_EQ(loader->loadingProgressImage->fillAmount(), 0.1f);
  Frame();  // the load completes at the end of this frame
  EXPECT_NE(engine->Find("StartScreen"), nullptr);
  // The fill has not begun in the frame that completes the load, so the label still stands at its
  // first value.
  EXPECT_EQ(loader->progressLB->text, "10%");
  int frames = 0;
  while (called == 0 && frames < 400) {
    Frame();
    ++frames;
    seen.insert(loader->progressLB->text);
  }
  EXPECT_EQ(called, 1);
  // Two seconds at 60 frames a second are 120 frames, plus one to finish.
  EXPECT_NEAR(frames, 121, 2) << "two seconds of fill after the load";
  EXPECT_EQ(loader->progressLB->text, "100%");
  EXPECT_FLOAT_EQ(loader->loadingProgressImage->fillAmount(), 1.0f);
  EXPECT_FALSE(loader->uiObject->activeSelf());
  EXPECT_TRUE(engine::Debug::Contains("Loading Scene Complete!"));
  // Labels from 10% to 100% allow 91 different texts, so more than 60 rules out a bar that jumps.
  EXPECT_GT(seen.size(), 60u) << "the label passes through the percents as the frames allow";
}

TEST_F(LoadingSceneMgrTest, StaysUpAfterTheFillUntilTheSceneIsShownOrTheWaitRunsOut) {
  for (const bool shows : {true, false}) {
    SCOPED_TRACE(shows ? "the scene shows after a second" : "the scene never shows");
    bool ready = false;
    // With a condition set, the end of the fill still runs the callback, but hiding waits until
    // this returns true or the longest wait is over.
    loader->showWhen = [&] { return ready; };
    int called = 0;
    loader->LoadSceneByIndex(1, [&] { ++called; });
    int frames = 0;
    while (called == 0 && frames < 400) Frame(), ++frames;
    ASSERT_EQ(called, 1) << "the callback comes at the end of the fill, as without the wait";
    EXPECT_TRUE(loader->uiObject->activeSelf()) << "still up: nothing drawn yet";
    for (int k = 0; k < 60; ++k) Frame();
    EXPECT_TRUE(loader->uiObject->activeSelf());
    if (shows) {
      ready = true;
      Frame();
      EXPECT_FALSE(loader->uiObject->activeSelf());
    } else {
      const int most = static_cast<int>(LoadingSceneMgr::kMaxWaitSeconds * 60) + 5;
      // The count starts at 60 because that many frames have already passed since the callback.
      // The limit of twice the expected wait lets a stuck screen fail the check below instead of
      // looping forever.
      int waited = 60;
      while (loader->uiObject->activeSelf() && waited < 2 * most) Frame(), ++waited;
      EXPECT_NEAR(waited, most, 8) << "never stuck past the longest wait";
    }
  }
}

TEST_F(LoadingSceneMgrTest, ByNameLogsNothingAndNoCallbackStillHides) {
  loader->LoadSceneByName("Start");
  // 200 frames leave room for the load and the fill of about 121 frames.
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_EQ(engine->activeScene(), 1);
  EXPECT_FALSE(loader->uiObject->activeSelf());
  EXPECT_FALSE(engine::Debug::Contains("Loading Scene Complete!"));
}

TEST_F(LoadingSceneMgrTest, ProgressRoutineDoesNothingUntilStarted) {
  // Making the routine runs none of its body. StartCoroutine runs it up to its first wait, which
  // is why the screen is already up before the next Frame.
  engine::Routine routine = loader->LoadSceneByIndexProgress(1, {});
  Frame();
  EXPECT_EQ(engine->activeScene(), 0);
  EXPECT_FALSE(loader->uiObject->activeSelf());
  loader->StartCoroutine(std::move(routine));
  EXPECT_TRUE(loader->uiObject->activeSelf());
  Frame();
  EXPECT_EQ(engine->activeScene(), 1);
}

TEST_F(LoadingSceneMgrTest, UnknownSceneHidesTheScreenAgain) {
  int called = 0;
  loader->LoadSceneByIndex(9, [&] { ++called; });
  // Ten frames are far fewer than a full fill takes, so the screen must have been hidden by the
  // failed load and not by a finished bar.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(loader->uiObject->activeSelf());
  EXPECT_EQ(called, 0);
  EXPECT_EQ(engine->activeScene(), 0);
}

}  // namespace
