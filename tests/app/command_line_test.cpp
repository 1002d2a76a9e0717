/*
 * Checks how the game's start-up choices are read, from command-line arguments and from a settings
 * file. The two report bad input differently: ParseCommandLine throws a UsageError at a bad
 * argument, while ReadSettingsFile returns normally and lists what it could not use in problems,
 * beside the values it did read.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/settings_file.h"
#include "support/temp_dir.h"

namespace {

// Width and height differ so that swapping them would fail, and the flags without a value sit
// among options that take one.
TEST(CommandLineTest, ReadsEveryOption) {
  const app::Options o =
      app::ParseCommandLine({"--data-dir", "/d", "--headless", "--script", "s.txt", "--seed", "42",
                             "--remote-config-host", "http://127.0.0.1:8080", "--size", "800x600", "--fullscreen"});
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.remoteConfigHost, "http://127.0.0.1:8080");
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
}

// A missing value and an empty one have separate messages, as do a malformed size (800) and a
// well-formed one out of range (10x10).
TEST(CommandLineTest, BadArgumentsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--what"}, "unknown argument '--what'"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a folder, not an empty text"},
      {{"--headless", "--script", ""}, "--script needs a file, not an empty text"},
      {{"--seed", "-3"}, "--seed takes a whole number, got '-3'"},
      {{"--size", "800"}, "--size takes WIDTHxHEIGHT, got '800'"},
      {{"--size", "10x10"}, "--size must be between 64x64 and 16384x16384, got '10x10'"},
  };
  for (const auto& c : cases) {
    try {
      app::ParseCommandLine(c.args);
      // Reached when nothing was thrown; without it an accepted bad argument would pass unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const app::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(SettingsFileTest, KnownKeysAndProblemsByLine) {
  testsupport::TempDir dir;
  const std::string path = dir.str() + "/settings.cfg";
  std::ofstream(path) << "# comment\nremote-config-host = https://config.example.org \nnonsense\nvolume = 3\n";
  const app::SettingsFile file = app::ReadSettingsFile(path);
  EXPECT_EQ(file.Get("remote-config-host"), "https://config.example.org");
  ASSERT_EQ(file.problems.size(), 2u);
  EXPECT_EQ(file.problems[0], path + ":3: expected 'key = value'");
  EXPECT_EQ(file.problems[1], path + ":4: unknown setting 'volume'");
  EXPECT_TRUE(app::ReadSettingsFile(dir.str() + "/none.cfg").values.empty());
}

TEST(SettingsFileTest, ADeviceAFolderOrAHugeFileIsReportedNotRead) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.cfg");
  // One long comment line: if it were read, it would give no problem at all, so the single problem
  // expected below must come from refusing the file.
  std::ofstream(dir.str() + "/huge.cfg") << std::string(100 * 1024, '#');
  // The devices never reach an end of file, so reading one to its end would hang the test.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.cfg");
  std::filesystem::create_symlink("/dev/urandom", dir.path() / "random.cfg");
  for (const char* name : {"folder.cfg", "huge.cfg", "zero.cfg", "random.cfg"}) {
    SCOPED_TRACE(name);
    const app::SettingsFile file = app::ReadSettingsFile(dir.str() + "/" + name);
    EXPECT_TRUE(file.values.empty());
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_NE(file.problems[0].find(dir.str() + "/" + name), std::string::npos) << file.problems[0];
  }
}

}  // namespace
