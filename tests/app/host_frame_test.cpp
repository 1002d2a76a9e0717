// The frame glue both hosts run, here on the desktop host in a hidden window:
// the settings' sound switch mutes the host's sound player and gives the
// sound back when turned on again.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/game_setup.h"
#include "app/host_frame.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "engine/ads/mobile_ads.h"
#include "engine/engine.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/gl_session.h"
#include "support/temp_dir.h"

namespace {

TEST(HostFrameTest, TheSoundSwitchMutesTheHostsPlayer) {
  testsupport::TempDir dir;
  engine::Engine engine(platform::DesktopEngineOptions(dir.str(), app::AssetsDir()));
  app::Options options;
  options.dataDir = dir.str();
  app::SetUpGame(engine, options, true);
  OPEN_HOST_OR_SKIP(host, engine);
  {
    app::HostFrame frame(engine, host->renderer());
    engine.LoadScene(0);
    auto run = [&](const std::string& script) {
      std::ostringstream out;
      auto step = [&] {
        if (!engine.app().quitRequested) return host->Frame();
        engine.app().quitRequested = false;
        return false;
      };
      app::ScriptRunner runner(engine, step, 1.0 / 60, app::GameScriptHooks(), out);
      try {
        runner.Run(app::ParseScript(script, "test.script"));
      } catch (const app::ScriptError& e) {
        ADD_FAILURE() << e.what() << "\n" << out.str();
      }
    };
    run("wait 2.5\ntap btnSetting\nwait 1.2\n");
    EXPECT_FALSE(frame.sound().isMuted()) << "sound is on for a new player";
    run("tap _Toggle_Sound\nwait 0.2\n");
    EXPECT_TRUE(frame.sound().isMuted());
    run("tap _Toggle_Sound\nwait 0.2\n");
    EXPECT_FALSE(frame.sound().isMuted());
  }
  host.reset();
  engine::ads::MobileAds::SetBackend(nullptr);
}

}  // namespace
