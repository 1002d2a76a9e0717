// The desktop host on a hidden window: focus pauses the loop and the game,
// closing takes the quit path, the mouse reaches the engine in render pixels,
// the game's resolution cap lowers the render size, F2 and F3.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/gl_session.h"
#include "support/temp_dir.h"

namespace {

// Logs pause, resume and quit in the order they arrive, so comparing the whole list also catches a
// repeated or extra call.
struct Recorder : engine::Component {
  std::vector<std::string> events;
  int fixedSteps = 0;
  void FixedUpdate() override { ++fixedSteps; }
  void OnApplicationPause(bool paused) override { events.push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { events.push_back("quit"); }
};

// SDL copies the event into its queue, so a local is enough. Nothing reacts until the next Frame
// takes it out.
void PushWindowEvent(const platform::SdlHost& host, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = host.windowId();
  e.window.event = what;
  SDL_PushEvent(&e);
}

// Press and release are queued together, so a single Frame receives both; the key must still count
// as pressed in that frame.
void PushKey(SDL_Scancode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
}

// The member order matters: the engine is built from the folder's path and the recorder from the
// engine. In reverse, the engine is gone before the folder is.
class SdlHostTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  engine::Engine engine{platform::DesktopEngineOptions(dir.str())};
  Recorder* recorder = engine.CreateGameObject("Recorder")->AddComponent<Recorder>();
};

TEST_F(SdlHostTest, FocusLossPausesStepsAndGainResumesWithoutAJump) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  host->Frame();
  PushWindowEvent(*host, SDL_WINDOWEVENT_FOCUS_LOST);
  host->Frame();
  ASSERT_TRUE(host->isPaused());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"pause"});
  const long frames = host->frames();
  const double time = engine.time().time;
  const int steps = recorder->fixedSteps;
  // Longer than the 0.05 s allowed at the end of the test, so a resumed frame that counted the
  // time away would fail there.
  SDL_Delay(60);
  for (int i = 0; i < 3; ++i) host->Frame();
  EXPECT_EQ(host->frames(), frames);
  EXPECT_EQ(engine.time().time, time);
  EXPECT_EQ(recorder->fixedSteps, steps);

  PushWindowEvent(*host, SDL_WINDOWEVENT_FOCUS_GAINED);
  host->Frame();
  EXPECT_FALSE(host->isPaused());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"pause", "resume"}));
  // Regaining focus runs a frame in the same call, without waiting for the next one.
  EXPECT_EQ(host->frames(), frames + 1);
  EXPECT_LT(engine.time().unscaledTime - time, 0.05) << "the time away is not a frame";
}

TEST_F(SdlHostTest, ClosingTheWindowSendsQuitOnce) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  EXPECT_TRUE(host->Frame());
  PushWindowEvent(*host, SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(host->Frame());
  // Calling Frame again after the end must return false and must not send a second quit.
  EXPECT_FALSE(host->Frame());
  EXPECT_TRUE(host->hasQuit());
  EXPECT_EQ(recorder->events, std::vector<std::string>{"quit"});
}

TEST_F(SdlHostTest, ApplicationQuitEndsTheRunAfterTheFrame) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  // Quit is called from inside the third frame, which is still completed and counted, so the run
  // ends with 3 frames.
  engine.SetRenderHook([] {
    if (engine::Time::frameCount() == 3) engine::Application::Quit();
  });
  host->Run();
  EXPECT_EQ(host->frames(), 3);
  EXPECT_EQ(recorder->events, std::vector<std::string>{"quit"});
}

TEST_F(SdlHostTest, ResolutionCapLowersTheRenderSizeAndScalesTheMouse) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  ASSERT_EQ(host->renderSize(), glm::ivec2(640, 360)) << "no high-DPI scaling under Xvfb";
  // Only the height takes effect: 180 is half of the window's 360, so the width becomes half of
  // 640, not the 1280 asked for.
  engine::Screen::SetResolution(1280, 180, true);
  EXPECT_EQ(host->renderSize(), glm::ivec2(320, 180)) << "the height is capped at the window's aspect";
  EXPECT_EQ(engine::Screen::width(), 320);
  EXPECT_FALSE(engine::Screen::fullScreen()) << "the player's window mode stays";

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 64;
  e.button.y = 36;
  SDL_PushEvent(&e);
  host->Frame();
  ASSERT_EQ(engine.input().touches().size(), 1u);
  // The click at (64, 36) halves to (32, 18), and y is then measured from the bottom: 180 - 18 =
  // 162.
  EXPECT_EQ(engine.input().touches()[0].position, glm::vec2(32, 162));
}

TEST_F(SdlHostTest, F3TogglesTheOverlayAndF2SavesIntoTheDataFolder) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  platform::RenderScene scene;
  // Drawing happens in this hook, so without it the frames would not pass through the renderer
  // whose overlay is checked.
  engine.SetRenderHook([&] { host->renderer().Render(engine, scene); });
  host->Frame();
  PushKey(SDL_SCANCODE_F3);
  host->Frame();
  EXPECT_TRUE(host->renderer().isOverlayVisible());
  EXPECT_TRUE(engine.input().GetKeyDown(engine::Key::F3)) << "the game sees the key too";
  PushKey(SDL_SCANCODE_F2);
  host->Frame();
  int pngs = 0;
  // Empty files do not count, so a picture that was created but never written fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    pngs += entry.path().extension() == ".png" && entry.file_size() > 0;
  EXPECT_EQ(pngs, 1);
}

// A resize reaches the world's and the interface's targets: with and without
// the height cap, the next frame is the window's new size, filled to its
// corners, and Present leaves the world's picture in the window.
TEST_F(SdlHostTest, AResizedWindowIsDrawnWholeAtItsNewSize) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  platform::RenderScene scene;
  scene.background = glm::vec3(0.2f, 0.6f, 0.4f);
  engine.SetRenderHook([&] { host->renderer().Render(engine, scene); });
  host->renderer().SetKeepFrames(true);  // readable after the window swapped
  SDL_Window* window = SDL_GetWindowFromID(host->windowId());
  struct Case {
    int height_cap;
    glm::ivec2 window, world;
  };
  // A cap of 0 means none. With 180, 480x270 scales to 320x180, and so does 960x540: the last step
  // changes the window while the world's size stays the same.
  const Case cases[] = {{0, {800, 450}, {800, 450}}, {180, {480, 270}, {320, 180}}, {180, {960, 540}, {320, 180}}};
  for (const Case& c : cases) {
    engine::Screen::SetResolution(0, c.height_cap, false);
    SDL_SetWindowSize(window, c.window.x, c.window.y);
    // The window system may take a few frames to apply the new size, so the loop gives it up to 60
    // before the test gives up.
    for (int i = 0; i < 60 && host->drawableSize() != c.window; ++i) host->Frame();
    ASSERT_EQ(host->drawableSize(), c.window) << "the window never reported its new size";
    // One more frame, so that the picture read back was drawn after the new size was known.
    host->Frame();
    EXPECT_EQ(host->renderSize(), c.world);
    const platform::FrameImage frame = host->renderer().ReadFrame();
    ASSERT_EQ(glm::ivec2(frame.width, frame.height), c.window);
    // Three corners: an image drawn at a smaller old size would miss at least one of them.
    for (const glm::ivec2 at : {glm::ivec2(0), c.window - 1, glm::ivec2(c.window.x - 1, 0)}) {
      // The background in bytes: 0.2, 0.6 and 0.4 times 255 are 51, 153 and 102. Up to 2 steps of
      // difference per channel are allowed for rounding.
      const glm::ivec3 d = glm::abs(glm::ivec3(glm::ivec4(frame.Pixel(at.x, at.y))) - glm::ivec3(51, 153, 102));
      EXPECT_LE(std::max({d.x, d.y, d.z}), 2) << c.window.x << "x" << c.window.y << " at " << at.x << "," << at.y;
    }
  }
}

}  // namespace
