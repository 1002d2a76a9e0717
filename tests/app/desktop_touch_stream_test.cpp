// The real game in the desktop host (a hidden SDL window on a virtual
// display), played with SDL's own mouse events on the real clock: the press,
// motions and release of a swipe as the event queue delivers them, several
// in one frame or spread over tenths of a second, releases over the round
// Build button, and a long press on a house under construction from as far
// as a tap builds. What is checked is the world, the document and, for the
// un-built block, the picture.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <memory>

#include "app/command_line.h"
#include "app/game_frame.h"
#include "app/game_setup.h"
#include "app/scene_from_world.h"
#include "engine/ads/mobile_ads.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"
#include "game/building/build_character_control.h"
#include "game/data/data_api_controller.h"
#include "game/input/dual_touch_controller.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/gl_session.h"
#include "support/temp_dir.h"
#include "voxel/voxel_world.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

class DesktopTouchStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(dir_.str(), app::AssetsDir()));
    app::Options options;
    options.dataDir = dir_.str();
    app::SetUpGame(*engine_, options, true);  // the scripted ads: no ad ever waits on a timer
    std::string why;
    host_ = platformtest::OpenHiddenHost(*engine_, why, kWidth, kHeight);
    if (!host_) GTEST_SKIP() << "no window: " << why;
    frame_ = std::make_unique<app::GameFrameReader>(*engine_);
    engine_->SetRenderHook([this] {
      if (drawing_) host_->renderer().Render(*engine_, app::SceneFromWorld(*engine_, frame_->Read().sources));
    });
    host_->renderer().SetKeepFrames(true);
    engine_->LoadScene(0);
    ASSERT_TRUE(FramesUntil([] { return IsTappable("btnStart"); }, 20)) << "the start screen never showed";
    Seconds(0.5);  // the start view's show
    Tap("btnStart");
    ASSERT_TRUE(FramesUntil(
        [] {
          auto* controls = engine::FindObjectOfType<tombeck::DualTouchController>();
          return tombeck::BuildCharacterControl::Instance() && controls && controls->isInitialized();
        },
        30));
    Seconds(2);  // the player lands, the controls fade in
    control_ = tombeck::BuildCharacterControl::Instance();
    world_ = voxel::VoxelWorld::Instance();
    api_ = tombeck::DataAPIController::Instance();
    ASSERT_TRUE(control_ && world_ && api_);
  }
  void TearDown() override {
    frame_.reset();
    host_.reset();
    engine_.reset();
    engine::ads::MobileAds::SetBackend(nullptr);
  }

  // Frames on the real clock.
  void Frame() { host_->Frame(); }
  void Seconds(double s) {
    const std::uint64_t end = SDL_GetTicks64() + static_cast<std::uint64_t>(s * 1000);
    do Frame();
    while (SDL_GetTicks64() < end);
  }
  template <class Pred>
  bool FramesUntil(Pred done, double limit) {
    const std::uint64_t end = SDL_GetTicks64() + static_cast<std::uint64_t>(limit * 1000);
    while (!done()) {
      if (SDL_GetTicks64() > end) return false;
      Frame();
    }
    return true;
  }

  // The mouse in window points (origin top-left), as SDL reports it.
  static void Push(Uint32 type, glm::vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<Sint32>(at.x);
      e.motion.y = static_cast<Sint32>(at.y);
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<Sint32>(at.x);
      e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
  }
  // The widget is on show and the topmost touch target at its centre.
  static bool IsTappable(const std::string& name) {
    engine::GameObject* go = engine::FindActiveWidget(name);
    if (!go) return false;
    for (engine::GameObject* top = engine::RaycastTop(go->GetComponent<engine::RectTransform>()->ScreenRect().center());
         top; top = top->transform()->parent() ? top->transform()->parent()->gameObject() : nullptr)
      if (top == go) return true;
    return false;
  }
  // A widget's centre in window points.
  static glm::vec2 WindowPointOf(const std::string& name) {
    engine::GameObject* go = engine::FindActiveWidget(name);
    EXPECT_NE(go, nullptr) << name;
    if (!go) return {0, 0};
    const glm::vec2 c = go->GetComponent<engine::RectTransform>()->ScreenRect().center();
    return {c.x, static_cast<float>(kHeight) - c.y};
  }
  void Tap(const std::string& name) {
    EXPECT_TRUE(FramesUntil([&] { return IsTappable(name); }, 5)) << name << " is not there to tap";
    const glm::vec2 at = WindowPointOf(name);
    Push(SDL_MOUSEBUTTONDOWN, at);
    Frame();
    Push(SDL_MOUSEBUTTONUP, at);
    Seconds(0.3);
  }

  // Solid cells in a box around the player: what taps would have added.
  int SolidAround() {
    const glm::ivec3 c = voxel::CellOf(control_->feet());
    int n = 0;
    for (int x = -12; x <= 12; ++x)
      for (int y = -3; y <= 6; ++y)
        for (int z = -12; z <= 12; ++z) n += world_->Sample(c + glm::ivec3(x, y, z)).IsSolid() ? 1 : 0;
    return n;
  }
  float Yaw() const { return control_->yaw; }
  float DegreesPerPixel() const {
    auto* controls = engine::FindObjectOfType<tombeck::DualTouchController>();
    return controls->rotationSpeed * control_->lookSensitivity;
  }
  // The crosshair looks along the horizon, over open ground.
  void LookAhead() {
    control_->yaw = 0;
    control_->pitch = 10;
    Seconds(0.2);
  }

  testsupport::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<platform::SdlHost> host_;
  std::unique_ptr<app::GameFrameReader> frame_;
  bool drawing_ = false;
  tombeck::BuildCharacterControl* control_ = nullptr;
  voxel::VoxelWorld* world_ = nullptr;
  tombeck::DataAPIController* api_ = nullptr;
};

TEST_F(DesktopTouchStreamTest, SwipesTurnTheViewByAllTheyMovedAndOnlyTapsAndBuildPressesBuild) {
  const glm::vec2 centre(kWidth / 2.0f, kHeight / 2.0f);
  struct Case {
    const char* what;
    double pause;  // seconds between the two halves of the swipe
    int motions;   // motion events per half, pushed before one frame
    float spread;  // seconds each half's motions are spread over (0: one frame)
  };
  // Down, -80 px, pause, -80 px, up; the release comes with the last motion.
  const Case swipes[] = {
      {"a fast swipe: down, -80 px, 0.1 s, -80 px, up", 0.1, 1, 0},
      {"the same with four motion events a frame", 0.1, 4, 0},
      {"a slow drag of the same 160 px over a second", 0, 16, 0.5},
  };
  for (const Case& c : swipes) {
    LookAhead();
    const int solid = SolidAround();
    const float yaw = Yaw();
    glm::vec2 at = centre;
    Push(SDL_MOUSEBUTTONDOWN, at);
    for (int half = 0; half < 2; ++half) {
      for (int i = 0; i < c.motions; ++i) {
        Push(SDL_MOUSEMOTION, at += glm::vec2(-80.0f / static_cast<float>(c.motions), 0));
        if (c.spread > 0) Seconds(c.spread / c.motions);
      }
      if (half == 0) {
        Frame();
        Seconds(c.pause);
      }
    }
    Push(SDL_MOUSEBUTTONUP, at);
    Seconds(0.3);
    // All of it, but for the dead zone a slow finger crosses first.
    const float turned = std::remainder(Yaw() - yaw, 360.0f) / DegreesPerPixel();
    EXPECT_LE(turned, -150 + 0.01f) << c.what;
    EXPECT_GE(turned, -160 - 0.01f) << c.what;
    EXPECT_EQ(SolidAround(), solid) << c.what << ": a swipe is no tap";
  }

  // A quick tap still lays a block; a drag released over the Build button
  // lays none, a press of the button itself one.
  LookAhead();
  int solid = SolidAround();
  Push(SDL_MOUSEBUTTONDOWN, centre);
  Frame();
  Push(SDL_MOUSEBUTTONUP, centre);
  Seconds(0.3);
  EXPECT_EQ(SolidAround(), solid + 1) << "a quick tap";

  LookAhead();
  solid = SolidAround();
  const glm::vec2 button = WindowPointOf("ButtonBuild");
  Push(SDL_MOUSEBUTTONDOWN, centre);
  for (int i = 1; i <= 30; ++i) {
    Push(SDL_MOUSEMOTION, centre + (button - centre) * (static_cast<float>(i) / 30));
    Seconds(1 / 60.0);
  }
  Push(SDL_MOUSEBUTTONUP, button);
  Seconds(0.3);
  EXPECT_EQ(SolidAround(), solid) << "a look drag released over Build";

  LookAhead();
  Tap("ButtonBuild");
  EXPECT_EQ(SolidAround(), solid + 1) << "a press of Build";
}

// A house under construction, two cells built, the player 40 units away:
// holding the mouse on a built cell fills the ring and un-builds it, and the
// picture shows the cell empty, also after the worn block would have healed.
TEST_F(DesktopTouchStreamTest, AHoldOnABuiltCellFromAsFarAsATapUnbuildsItForGood) {
  control_->LookAt(control_->feet() + glm::vec3(0, -1, 8));
  Seconds(0.2);
  Tap("btn_HouseShop");
  Tap("HouseItem_0");
  Tap("btn_BuildPreview");
  Tap("btnBuild");
  Seconds(1);
  ASSERT_TRUE(control_->IsBuildProgress());
  auto builder = api_->GetPlayerBuilder();
  ASSERT_GE(builder->posBuilder.size(), 3u);
  const glm::vec3 centre(kWidth / 2.0f, kHeight / 2.0f, 0);
  glm::vec3 built{0};
  for (int i = 0; i < 2; ++i) {  // two cells, tapped at the crosshair
    built = builder->posBuilder.front();
    control_->LookAt(built);
    Seconds(0.1);
    Push(SDL_MOUSEBUTTONDOWN, centre);
    Frame();
    Push(SDL_MOUSEBUTTONUP, centre);
    Seconds(0.3);
  }
  ASSERT_EQ(builder->posComplete.size(), 2u);
  ASSERT_TRUE(world_->Sample(voxel::CellOf(built)).IsSolid());

  // Back off about 40 units along the line from the cell and up, looking at it.
  const glm::vec3 from = control_->feet();
  glm::vec3 away = glm::normalize(glm::vec3(from.x - built.x, 0, from.z - built.z));
  control_->Teleport(glm::vec3(built.x, from.y, built.z) + away * 38.0f + glm::vec3(0, 10, 0));
  control_->SetFlying(true);  // hover: no hill between
  Seconds(0.5);
  control_->LookAt(built);
  drawing_ = true;
  Seconds(0.5);
  const platform::FrameImage before = host_->renderer().ReadFrame();

  Push(SDL_MOUSEBUTTONDOWN, centre);
  ASSERT_TRUE(FramesUntil([&] { return builder->posComplete.size() == 1; }, 3)) << "the hold struck nothing";
  Push(SDL_MOUSEBUTTONUP, centre);
  Frame();
  EXPECT_EQ(builder->posBuilder.back(), built);
  EXPECT_FALSE(world_->Sample(voxel::CellOf(built)).IsSolid()) << "the world holds what the document says";
  Seconds(3);  // longer than a worn block takes to heal
  EXPECT_FALSE(world_->Sample(voxel::CellOf(built)).IsSolid());
  const platform::FrameImage after = host_->renderer().ReadFrame();
  // The crosshair's pixels showed the block; now they show what lies behind it.
  const int x = kWidth / 2, y = kHeight / 2;
  const glm::ivec4 a(before.Pixel(x + 4, y + 4)), b(after.Pixel(x + 4, y + 4));
  EXPECT_GT(glm::length(glm::vec3(a - b)), 20.0f) << "the un-built block is still drawn";
}

}  // namespace
