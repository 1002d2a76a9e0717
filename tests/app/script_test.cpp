/*
 * Turns script text into commands, plays them on an engine run without a display, and checks both
 * the outcome and the exact wording of errors. Parsing comes first: it gives a list of commands
 * that carry their line numbers, and a runner then takes that list and advances the host through a
 * frame callback. Parse errors start with the script's name and line, run errors with the line
 * alone. Loading from disk and writing to disk are tested for how they refuse or fail. Each test
 * builds its own engine or folder, so none depends on another having run.
 */
#include "app/script/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/script/script_runner.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/headless/headless_host.h"
#include "support/temp_dir.h"

namespace {
using app::ScriptOp;

TEST(ScriptParseTest, ReadsEveryCommandAndSkipsComments) {
  const auto commands = app::ParseScript(
      "# a comment\r\n"
      "wait 1.5\n"
      "\n"
      "frames 3\n"
      "tap btn_HouseShop\n"
      "hold btnBuild 0.6\n"
      "touch 2 moved 10 20.5\n"
      "drag 1 2 3 4 0.5\n"
      "look_at 1 -2 3\n"
      "ads fill off\n"
      "ads reward\n"
      "quit\n",
      "t.script");
  // The text has twelve lines; the comment and the blank one give no command, which leaves ten.
  ASSERT_EQ(commands.size(), 10u);
  EXPECT_EQ(commands[0].op, ScriptOp::Wait);
  EXPECT_EQ(commands[0].line, 2);
  EXPECT_DOUBLE_EQ(commands[0].numbers[0], 1.5);
  EXPECT_EQ(commands[2].text, "btn_HouseShop");
  EXPECT_EQ(commands[4].text, "moved");
  // The phase word goes to text and the numbers close up around it, so the finger id 2 comes
  // first, then x and y.
  EXPECT_EQ(commands[4].numbers, (std::vector<double>{2, 10, 20.5}));
  EXPECT_EQ(commands[7].op, ScriptOp::AdsFill);
  EXPECT_FALSE(commands[7].flag);
  EXPECT_EQ(commands[9].op, ScriptOp::Quit);
}

TEST(ScriptParseTest, EachTouchPhaseNameGivesItsPhase) {
  const auto commands = app::ParseScript(
      "touch 0 began 1 1\ntouch 0 moved 1 1\ntouch 0 stationary 1 1\ntouch 0 ended 1 1\ntouch 0 cancelled 1 1\n",
      "t.script");
  ASSERT_EQ(commands.size(), 5u);
  // In the order of the script lines above, since the loop compares by index; the script word has
  // two l's in "cancelled", the enumerator one.
  const engine::TouchPhase expected[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                         engine::TouchPhase::Stationary, engine::TouchPhase::Ended,
                                         engine::TouchPhase::Canceled};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(commands[i].phase, expected[i]) << commands[i].text;
}

TEST(ScriptParseTest, ErrorsNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"wait 1\njump 3\n", "t.script:2: unknown command 'jump'"},
      {"tap\n", "t.script:1: 'tap' takes 1 argument(s), got 0"},
      {"wait soon\n", "t.script:1: 'soon' is not a number"},
      {"wait nan\n", "t.script:1: 'nan' is not a number"},
      {"touch 0 pressed 1 1\n", "t.script:1: unknown touch phase 'pressed'"},
      {"frames 2.5\n", "t.script:1: frames takes a whole number"},
      {"wait -1\n", "t.script:1: a duration cannot be negative"},
      {"frames 1e300\n", "t.script:1: a number beyond ±1e7 is not meant here"},
      {"touch 5000 began 1 1\n", "t.script:1: a finger id is a whole number from 0 to 1000"},
      {"ads fill maybe\n", "t.script:1: expected 'ads fill on|off', 'ads close' or 'ads reward'"},
      {"key enter\n", "t.script:1: unknown key 'enter' (escape, space, shift, w, a, s or d)"},
  };
  // The two characters "# " and 5000 x's make 5002, the newline not counted. The limit holds for a
  // comment line too, although it would give no command.
  const std::string longLine = "wait 1\n# " + std::string(5000, 'x') + "\n";
  try {
    app::ParseScript(longLine, "t.script");
    ADD_FAILURE() << "a 5002-character line was read";
  } catch (const app::ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "t.script:2: the line is 5002 characters, more than the 4096 a command may have");
  }
  for (const auto& c : cases) {
    try {
      app::ParseScript(c.text, "t.script");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const app::ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(ScriptRunTest, TapsAWidgetByNameAndFailsOnAMissingOne) {
  engine::Engine engine;
  platform::HeadlessHost host(engine);
  engine::CreateEventSystem();
  auto* canvas = engine::CreateCanvas("Canvas");
  auto* button = engine::CreateButton("btn_Play", canvas->transform(),
                                      engine::UiLayout::At({0.5f, 0.5f}, {0, 0}, {200, 80}), "Play");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  std::ostringstream out;
  app::ScriptRunner runner(
      engine, [&] { return host.Frame(); }, host.step(), {}, out);
  // There is no quit line here, so the hasQuit check covers a script that simply runs out of
  // commands.
  runner.Run(app::ParseScript("frames 1\ntap btn_Play\n", "s"));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(host.hasQuit()) << "a script that ends takes the normal quit path";
}

// A tap at a widget's centre that another touch target would take fails and
// says why; a tap that lands on the widget or a part of it goes through.
TEST(ScriptRunTest, ATapFailsUnlessTheWidgetIsTheTopmostTouchTargetAtItsCentre) {
  // Centres are in pixels of the 1280x720 screen: an anchor of 0.5, 0.5 gives (640, 360), and the
  // offset of 2000 moves btn_Offscreen to x = 2640. The list is centred at y = 0.8 * 720 = 576 and
  // is 200 high, so it ends at 476; row_5 at y = 128 is on the screen but outside the list, where
  // nothing takes a touch.
  const struct Case {
    const char* widget;
    const char* error;  // empty: the tap goes through
  } cases[] = {
      {"btn_Open", ""},
      {"row_0", ""},
      {"btn_Covered", "line 2: cannot tap 'btn_Covered': at its centre (640, 360) 'img_Cover' takes the touch"},
      {"row_5", "line 2: cannot tap 'row_5': at its centre (952, 128) nothing takes a touch"},
      {"btn_Offscreen", "line 2: cannot tap 'btn_Offscreen': its centre (2640, 360) is off the 1280x720 screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    // A fresh engine for each case keeps clicks and widgets of one tap out of the next.
    engine::Engine engine;
    platform::HeadlessHost host(engine);
    engine::CreateEventSystem();
    auto* canvas = engine::CreateCanvas("Canvas");
    std::map<std::string, int> clicks;
    // The name is captured by copy because the row names are temporaries, gone by the time a click
    // arrives; clicks is shared by reference so the checks below see the counts.
    auto button = [&](const std::string& name, engine::Transform* parent, const engine::UiLayout& layout) {
      engine::CreateButton(name, parent, layout, name)->onClick.Add([&clicks, name] { ++clicks[name]; });
    };
    button("btn_Open", canvas->transform(), engine::UiLayout::At({0.2f, 0.5f}, {0, 0}, {200, 80}));
    button("btn_Covered", canvas->transform(), engine::UiLayout::At({0.5f, 0.5f}, {0, 0}, {200, 80}));
    // Created after btn_Covered, with the same centre and a larger size, so it lies on top and
    // takes the touch though it has no click handler.
    engine::CreateImage("img_Cover", canvas->transform(), engine::UiLayout::At({0.5f, 0.5f}, {0, 0}, {300, 100}));
    button("btn_Offscreen", canvas->transform(), engine::UiLayout::At({0.5f, 0.5f}, {2000, 0}, {200, 80}));
    // A list showing about two rows of six; the others are scrolled out of view.
    auto* list = engine::CreateScrollList("lst_Rows", canvas->transform(),
                                          engine::UiLayout::At({0.8f, 0.8f}, {0, 0}, {240, 200}));
    // All six rows ask for the same place and rely on the list to space them. Were they left
    // stacked, row_5 would lie over row_0 and take its tap.
    for (int i = 0; i < 6; ++i)
      button("row_" + std::to_string(i), list->content->transform(), engine::UiLayout::At({0, 1}, {0, 0}, {240, 80}));

    std::ostringstream out;
    app::ScriptRunner runner(
        engine, [&] { return host.Frame(); }, host.step(), {}, out);
    std::string error;
    try {
      runner.Run(app::ParseScript(std::string("frames 1\ntap ") + c.widget + "\n", "s"));
    } catch (const app::ScriptError& e) {
      error = e.what();
    }
    if (*c.error) {
      // Compares only the start of the message, so the runner may add more after it.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      // A widget that was never clicked has no entry yet; operator[] adds one with the value 0.
      EXPECT_EQ(clicks[c.widget], 0);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(clicks[c.widget], 1);
    }
  }
}

TEST(ScriptRunTest, MissingWidgetAndMissingHookAreClearErrors) {
  engine::Engine engine;
  platform::HeadlessHost host(engine);
  std::ostringstream out;
  app::ScriptRunner runner(
      engine, [&] { return host.Frame(); }, host.step(), {}, out);
  try {
    runner.Run(app::ParseScript("wait 0.1\ntap btnNowhere\n", "s"));
    FAIL();
  } catch (const app::ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "line 2: no active widget named 'btnNowhere'");
  }
  app::ScriptRunner runner2(
      engine, [&] { return host.Frame(); }, host.step(), {}, out);
  // The empty braces passed to the runner supply no hooks, so the voxel command has nothing to
  // answer it.
  EXPECT_THROW(runner2.Run(app::ParseScript("voxel 1 2 3\n", "s")), app::ScriptError);
}

TEST(ScriptFileTest, OnlyARegularFileOfSensibleSizeIsReadAsAScript) {
  testsupport::TempDir dir;
  const std::string folder = dir.str() + "/scripts";
  std::filesystem::create_directory(folder);
  const std::string big = dir.str() + "/big.script";
  // The comma expression creates the file through a temporary stream and then yields its path.
  // Resizing takes it to 17 * 1048576 = 17825792 bytes, one mebibyte over the limit, without
  // writing that much data. /dev/zero below never ends, so it has to be refused by its kind, not
  // its size.
  std::filesystem::resize_file((std::ofstream(big), big), 17u << 20);
  struct Case {
    std::string path;
    std::string says;
  } cases[] = {
      {folder, folder + ": cannot read the script: " + folder + " is a folder, not a file to read"},
      {"/dev/zero", "/dev/zero: cannot read the script: /dev/zero is a device, not a file to read"},
      {big, "is 17825792 bytes, more than the 16777216 it may have"},
      {dir.str() + "/none.script", "cannot open " + dir.str() + "/none.script: No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      app::LoadScript(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const app::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptRunTest, AWriteThatFailsIsAnErrorNamingTheFile) {
  // Declared before the engine so that it is destroyed after it, and the folder outlasts its user.
  testsupport::TempDir data;
  engine::Engine engine(platform::DesktopEngineOptions(data.str()));
  platform::HeadlessHost host(engine);
  // Gives the commands something to write: /dev/full reports a full disk only when bytes are
  // really written to it.
  engine::PlayerPrefs::SetString("DataPlayer", "{}");
  engine::Debug::Log("a line to write");
  std::ostringstream out;
  for (const char* command : {"log", "dump"}) {
    SCOPED_TRACE(command);
    app::ScriptRunner runner(
        engine, [&] { return host.Frame(); }, host.step(), {}, out);
    try {
      runner.Run(app::ParseScript(std::string(command) + " /dev/full\n", "s"));
      ADD_FAILURE() << "a write to /dev/full succeeded";
    } catch (const app::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot write /dev/full: No space left on device"), std::string::npos)
          << e.what();
    } catch (const std::exception& e) {
      // Another exception type is recorded as a failure instead of ending the test, so the second
      // command is still tried.
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
