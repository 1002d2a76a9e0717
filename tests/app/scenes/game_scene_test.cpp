// The game scene played in-process on the headless host: the pause menu (its
// pausing, saving, settings and way out), the world's clock, the player's
// place, facing and block kept across a restart, and the body's sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "app/game_setup.h"
#include "app/scenes/pause_menu.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_tree.h"
#include "game/building/build_character_control.h"
#include "game/input/dual_touch_controller.h"
#include "game/ui/pause_dialog.h"
#include "game/world/player_place.h"
#include "game/world/world_clock.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/headless/headless_host.h"
#include "support/temp_dir.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace {

// One start of the game on a data folder: boot, start screen, play.
class Game {
 public:
  // Returns with the player in the world: 2.5 s of boot and start screen, a tap on Start, then 3 s
  // of play, which tests that measure the clock have to allow for.
  explicit Game(const std::string& dir)
      : engine_(platform::DesktopEngineOptions(dir, app::AssetsDir())), host_(engine_) {
    app::Options options;
    options.dataDir = dir;
    app::SetUpGame(engine_, options, true);
    engine_.LoadScene(0);
    Run("wait 2.5\ntap btnStart\nwait 3\n");
  }
  // Plays script lines; a failure names the line. The game goes on after them
  // (a script's end would quit it).
  void Run(const std::string& script) {
    std::ostringstream out;
    // Wraps the host's frame: a quit request is cleared and answered with false, which ends this
    // script. Left set, it would stop the next Run at its first frame.
    auto frame = [&] {
      if (!engine_.app().quitRequested) return host_.Frame();
      engine_.app().quitRequested = false;
      return false;
    };
    app::ScriptRunner runner(engine_, frame, host_.step(), app::GameScriptHooks(), out);
    try {
      runner.Run(app::ParseScript(script, "test.script"));
    } catch (const app::ScriptError& e) {
      ADD_FAILURE() << e.what() << "\n" << out.str();
    }
  }
  template <class T>
  T* Find() {
    return engine_.FindObjectOfType<T>();
  }
  bool Shown(const std::string& widget) { return engine::FindActiveWidget(widget) != nullptr; }
  engine::Engine& engine() { return engine_; }

 private:
  // Declared before host_, which is built on it and so has to be destroyed first.
  engine::Engine engine_;
  platform::HeadlessHost host_;
};

TEST(PauseMenuTest, PausesAndSavesUnderItResumesAndAppliesASensitivityAtOnce) {
  testsupport::TempDir dir;
  Game game(dir.str());
  auto* world = game.Find<voxel::VoxelWorld>();
  ASSERT_NE(world, nullptr);
  auto* controls = game.Find<tombeck::DualTouchController>();
  game.Run("tap ButtonBuild\nwait 0.2\n");  // a block placed: the world has something to save
  // Removes any position saved so far, so finding the key below shows that opening the menu wrote
  // it.
  engine::PlayerPrefs::DeleteKey(tombeck::PlayerPlace::kPositionKey);

  game.Run("key escape\nwait 0.4\n");
  ASSERT_TRUE(game.Shown("btn_Settings")) << "Escape with no panel open pauses";
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(tombeck::PlayerPlace::kPositionKey)) << "saved as the menu opened";
  const double clock = game.Find<tombeck::WorldClock>()->dayFraction();
  const glm::vec3 feet = game.Find<tombeck::BuildCharacterControl>()->transform()->position();
  // A look drag and a walk key, over more than a second of frames. With the time scale at 0
  // neither may move anything, so the checks below ask for exact equality.
  game.Run("drag 900 400 500 400 0.3\nkey w\nwait 1\n");
  EXPECT_EQ(game.Find<tombeck::WorldClock>()->dayFraction(), clock) << "the day stands still";
  EXPECT_EQ(game.Find<tombeck::BuildCharacterControl>()->transform()->position(), feet);
  EXPECT_EQ(controls->mouseX, 0) << "no look under the menu";

  // The start screen's settings, over the menu; the look speed is felt at once.
  game.Run("tap btn_Settings\nwait 0.3\n");
  ASSERT_TRUE(game.Shown("_Slider_Sensitivity"));
  engine::FindActiveWidget("_Slider_Sensitivity")->GetComponent<engine::Slider>()->SetValue(1.5f);
  // No frame has run since SetValue, so the change must have reached the controller within that
  // call. The slider's 1.5 becomes a speed of 0.15, a tenth of it.
  EXPECT_FLOAT_EQ(controls->rotationSpeed, 0.15f);
  game.Run("key escape\nwait 0.3\n");
  EXPECT_FALSE(game.Shown("_Slider_Sensitivity")) << "Escape closes the settings first";
  EXPECT_TRUE(game.Shown("btn_Settings"));

  game.Run("key escape\nwait 0.4\n");
  EXPECT_FALSE(game.Shown("btn_Settings"));
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_GT(game.Find<tombeck::WorldClock>()->dayFraction(), clock);

  // The touch path: the HUD's pause button, then Resume.
  game.Run("tap btn_Pause\nwait 0.4\n");
  EXPECT_EQ(engine::Time::timeScale(), 0);
  game.Run("tap btn_Close\nwait 0.4\n");
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(game.Shown("btn_Settings"));
}

TEST(PauseMenuTest, QuitGoesBackToTheStartScreen) {
  testsupport::TempDir dir;
  Game game(dir.str());
  game.Run("tap btn_Pause\nwait 0.4\ntap btn_Quit\nwait 3\n");
  EXPECT_TRUE(game.Shown("btnStart"));
  // The menu had stopped time, and leaving by Quit has to start it again just as Resume does.
  EXPECT_EQ(engine::Time::timeScale(), 1);
  game.Run("tap btnStart\nwait 3\n");
  EXPECT_TRUE(game.Shown("btn_HouseShop")) << "and the world can be entered again";
}

// A day is 1200 s, so 60 s of play moves the fraction by 0.05. Game's constructor has already
// played 3 s in the world, 0.0025 of a day, which the 3.5 s tolerance covers; counting the 2.5 s
// before the tap as well would make 5.5 s and fail.
TEST(WorldClockTest, ADayIsTwentyMinutesFromTheMorningOfTheFirstEntryAndTheHourIsKept) {
  testsupport::TempDir dir;
  double left_at = 0;
  {
    // This game is destroyed at the end of the block, so the second one has to learn the hour from
    // the data folder.
    Game game(dir.str());
    auto* clock = game.Find<tombeck::WorldClock>();
    ASSERT_NE(clock, nullptr);
    // However long the boot and the start screen took, the first day starts in the morning.
    EXPECT_NEAR(clock->dayFraction(), tombeck::WorldClock::kMorning, 3.5 / 1200);
    const double before = clock->dayFraction();
    game.Run("wait 60\n");
    EXPECT_NEAR(clock->dayFraction() - before, 60.0 / 1200, 0.5 / 1200) << "a day of 20 minutes";
    left_at = clock->dayFraction();
    game.Run("tap btn_Pause\nwait 0.4\ntap btn_Quit\nwait 2\n");
  }
  Game again(dir.str());
  EXPECT_NEAR(again.Find<tombeck::WorldClock>()->dayFraction(), left_at, 3.5 / 1200) << "the hour the player left at";
}

TEST(PlayerPlaceTest, PositionFacingAndBlockSurviveARestart) {
  testsupport::TempDir dir;
  glm::vec3 feet;
  float yaw = 0, pitch = 0;
  std::string block;
  {
    Game game(dir.str());
    auto* control = game.Find<tombeck::BuildCharacterControl>();
    const glm::vec3 spawn = control->transform()->position();
    control->transform()->SetPosition(spawn + glm::vec3(5, 0, 3));
    control->yaw = 37.5f;
    control->pitch = -12.25f;
    // Lets the body settle at its new place. The values to compare are read after this, not taken
    // from what was set above.
    game.Run("wait 1\n");
    auto* player = game.Find<voxel::VoxelPlayer>();
    player->SelectItem(2);
    block = player->GetSelectedItem()->item->name;
    feet = control->transform()->position();
    yaw = control->yaw;
    pitch = control->pitch;
    ASSERT_GT(glm::length(feet - glm::vec3(0, feet.y, 0)), 1) << "the player walked away from the spawn";
    game.engine().SendApplicationQuit();
  }
  Game again(dir.str());
  auto* control = again.Find<tombeck::BuildCharacterControl>();
  // The restarted game has run 3 s in which the body could settle, so the position gets 0.3 units
  // of slack. No input has turned the view, so yaw and pitch must match as floats.
  EXPECT_NEAR(glm::length(control->transform()->position() - feet), 0, 0.3f);
  EXPECT_FLOAT_EQ(control->yaw, yaw);
  EXPECT_FLOAT_EQ(control->pitch, pitch);
  EXPECT_EQ(again.Find<voxel::VoxelPlayer>()->GetSelectedItem()->item->name, block);
}

// Sounds arrive by two routes, the application's hook and the world's event. Both append to one
// list, so its order is the order in which they were reported.
TEST(BodySoundsTest, AJumpIsHeardGoingUpAndComingDownAndWalkingIsHeardStepByStep) {
  testsupport::TempDir dir;
  Game game(dir.str());
  std::vector<std::string> heard;
  game.engine().app().playSoundHook = [&](const std::string& name) { heard.push_back(name); };
  auto* world = game.Find<voxel::VoxelWorld>();
  world->OnSound.Add([&](const std::string& name, glm::vec3) { heard.push_back(name); });
  game.Run("tap ButtonJump\nwait 1.5\n");
  EXPECT_EQ(heard, (std::vector<std::string>{"jump", "land"}));
  heard.clear();
  // Holds a finger 90 units from where it went down for 2 s, which walks the player; the last 0.5
  // s catches sounds that follow the release.
  game.Run("touch 1 began 160 160\ntouch 1 moved 160 250\nwait 2\ntouch 1 ended 160 250\nwait 0.5\n");
  EXPECT_GE(std::count(heard.begin(), heard.end(), "footstep"), 3);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "land"), 0) << "walking on flat ground lands nowhere";
  // The list is declared after the game and so destroyed before it; the hook that refers to it is
  // taken off first.
  game.engine().app().playSoundHook = nullptr;
}

// Good values go through the writer and back through the reader; comparing the optional result
// with a plain value also fails when it is empty. A coordinate of 1e6 is kept, while 1e30 is
// refused.
TEST(PlayerPlaceTest, StoredTextIsReadOnlyWhenItIsAPlaceInTheWorld) {
  EXPECT_EQ(tombeck::PlayerPlace::ReadPosition(tombeck::PlayerPlace::PositionText({1.25f, -3, 1e6f})),
            glm::vec3(1.25f, -3, 1e6f));
  EXPECT_EQ(tombeck::PlayerPlace::ReadFacing(tombeck::PlayerPlace::FacingText(-725.5f, 12.25f)),
            glm::vec2(-725.5f, 12.25f));
  for (const char* bad : {"", "1 2", "1 2 3 4", "1,2,3", "nan 0 0", "1 inf 2", "0 0 1e30", "a b c"})
    EXPECT_FALSE(tombeck::PlayerPlace::ReadPosition(bad)) << bad;
  // The first angle may exceed a full turn, as -725.5 above shows, but a second angle of 95 is
  // refused.
  for (const char* bad : {"", "10", "10 95", "10 20 30"}) EXPECT_FALSE(tombeck::PlayerPlace::ReadFacing(bad)) << bad;
}

}  // namespace
