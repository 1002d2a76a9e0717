// The data folder: one game at a time, and never an unusable or empty one.
#include "app/data_folder_lock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted because directory iteration has no set order and two listings are
// compared for equality.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The optional lets the first lock be released in the middle of the test, while its folder still
// exists, so that the same folder can then be locked again.
TEST(DataFolderLockTest, ASecondHolderIsRefusedNamingTheFolderUntilTheFirstLetsGo) {
  testsupport::TempDir dir;
  std::optional<app::DataFolderLock> first(std::in_place, dir.str());
  EXPECT_TRUE(first->held());
  try {
    app::DataFolderLock second(dir.str());
    ADD_FAILURE() << "a second lock on the same folder";
  } catch (const app::DataFolderBusy& e) {
    EXPECT_NE(std::string(e.what()).find("the data folder " + dir.str() + " is in use by another Tombeck"),
              std::string::npos)
        << e.what();
  }
  first.reset();
  EXPECT_TRUE(app::DataFolderLock(dir.str()).held());
}

// Each case spoils the lock file either before the first lock is taken or while it is held. Both
// times the first holder must get its lock without a problem and a second must be refused, so
// exclusion cannot rest on the lock file alone.
TEST(DataFolderLockTest, ALockFileThatIsGoneOrNoFileLetsNoSecondGameIn) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> spoil;  // the lock file, before the first game or under it
    bool whileRunning;
  } cases[] = {
      {"deleted while the first game runs", [](const fs::path& f) { fs::remove(f); }, true},
      {"replaced while the first game runs",
       [](const fs::path& f) {
         // Removing before writing puts a different file under the same name; writing over the old
         // one would keep the file the first holder may have open.
         fs::remove(f);
         tombeck_test::WriteTextFile(f.string(), "");
       },
       true},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, false},
      {"a link to itself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, false},
      {"a link to nothing", [](const fs::path& f) { fs::create_symlink("nowhere/else", f); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "tombeck.lock";
    if (!c.whileRunning) c.spoil(file);
    app::DataFolderLock first(dir.str());
    EXPECT_TRUE(first.held());
    EXPECT_EQ(first.problem(), "");
    if (c.whileRunning) c.spoil(file);
    EXPECT_THROW(app::DataFolderLock second(dir.str()), app::DataFolderBusy);
    // The dangling link's target is relative, so following it to create a file would need this
    // folder beside the link.
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere")) << "nothing made where a link points";
  }
}

// The first run, with normal rights, leaves a database to compare against. The second runs on the
// same folder with reading denied, and must still start, print one notice and leave the database's
// bytes as they were.
TEST(DataFolderLockTest, WithoutALockTheGamePlaysTheSavedGameButSavesNothingAndSaysSo) {
  testsupport::TempDir dir;
  tombeck_test::WriteTextFile(dir.str() + "/s.script", "wait 1\ntext btnStart\nquit\n");
  const std::string data = dir.str() + "/data";
  testsupport::TempDir work;
  ASSERT_TRUE(
      tombeck_test::RunGame({"--headless", "--data-dir", data, "--script", dir.str() + "/s.script"}, work.str(), {}, 60)
          .Succeeded());
  const std::string saved = tombeck_test::ReadTextFile(data + "/tombeck.db");
  // A folder that can be entered but not read cannot be opened to lock.
  fs::permissions(data, fs::perms::owner_write | fs::perms::owner_exec);
  // Gives the rights back however the test ends, including by the skip or a failed ASSERT. Being
  // declared after dir, it is destroyed first, so the rights are back before the temporary folder
  // is cleaned up.
  struct Restore {
    std::string path;
    ~Restore() { fs::permissions(path, fs::perms::owner_all); }
  } restore{data};
  // Permission bits do not bind root, so for that user the folder would still open and the case
  // could not be produced.
  if (::access(data.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads every folder (root)";
  const auto run = tombeck_test::RunGame({"--headless", "--data-dir", data, "--script", dir.str() + "/s.script"},
                                         work.str(), {}, 60);
  EXPECT_TRUE(run.Succeeded()) << run.Describe();
  EXPECT_NE(run.output.find("text btnStart: PLAY"), std::string::npos) << run.output;
  const auto notices = tombeck_test::LinesStartingWith(run.errors, "tombeck: Progress cannot be saved: ");
  ASSERT_EQ(notices.size(), 1u) << run.errors;
  EXPECT_NE(notices[0].find("cannot be locked against a second game"), std::string::npos) << notices[0];
  fs::permissions(data, fs::perms::owner_all);
  EXPECT_EQ(tombeck_test::ReadTextFile(data + "/tombeck.db"), saved) << "nothing saved";
}

// The lock is held by the test's own process and the game runs as another, so this also shows that
// the lock works between processes.
TEST(DataFolderLockTest, ASecondGameOnTheFolderExitsWithTheReasonAndTouchesNothing) {
  testsupport::TempDir dir;
  const app::DataFolderLock running(dir.str());  // the first game, as far as the lock can tell
  // Listed after the lock is taken, so anything the lock itself leaves in the folder is in both
  // listings. The game gets a separate work folder to keep its run out of the comparison.
  const auto before = Entries(dir.path());
  testsupport::TempDir work;
  const auto run = tombeck_test::RunGame(
      {"--headless", "--data-dir", dir.str(), "--script", tombeck_test::BundledScript("demo.script")}, work.str(), {},
      60);
  // The busy folder has an exit code of its own: the unusable folders below give 1, and a bad
  // argument gives 2.
  EXPECT_EQ(run.exitCode, 3) << run.Describe();
  EXPECT_NE(run.errors.find("the data folder " + dir.str() + " is in use by another Tombeck"), std::string::npos)
      << run.errors;
  EXPECT_EQ(Entries(dir.path()), before) << "no database, log or analytics file made";
}

// The empty name is refused as a bad argument, with exit code 2; the other two fail as folders,
// with 1. Nothing can be made below a regular file, which is what the last case relies on.
TEST(DataFolderTest, AnUnusableDataFolderIsAnErrorNamingIt) {
  testsupport::TempDir dir;
  const std::string file = dir.str() + "/a-file";
  tombeck_test::WriteTextFile(file, "not a folder");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string named;
  };
  const std::vector<Case> cases = {
      {{"--data-dir", ""}, 2, "--data-dir needs a folder, not an empty text"},
      {{"--data-dir", file}, 1, "the data folder " + file + " is not a folder"},
      {{"--data-dir", file + "/below"}, 1, "the data folder " + file + "/below cannot be made"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    auto args = c.args;
    args.insert(args.begin(), "--headless");
    const auto run = tombeck_test::RunGame(args, dir.str(), {}, 60);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.Describe();
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
  }
  // The file given in place of a folder must not have been replaced or written to.
  EXPECT_EQ(tombeck_test::ReadTextFile(file), "not a folder");
}

// Unlike the test with the unreadable folder, the data folder here can be opened, and it is the
// database that fails. The game must still reach its start button and exit normally.
TEST(DataFolderTest, WhereNothingCanBeSavedTheGamePlaysAndSaysSoOnStderr) {
  testsupport::TempDir dir;
  // A folder where the journal cannot be made: the database cannot take a write.
  fs::create_directories(dir.path() / "data" / "tombeck.db-wal");
  const std::string data = dir.str() + "/data";
  tombeck_test::WriteTextFile(dir.str() + "/s.script", "wait 1\ntext btnStart\nquit\n");
  testsupport::TempDir work;
  const auto run = tombeck_test::RunGame({"--headless", "--data-dir", data, "--script", dir.str() + "/s.script"},
                                         work.str(), {}, 60);
  EXPECT_TRUE(run.Succeeded()) << run.Describe();
  EXPECT_NE(run.output.find("text btnStart: PLAY"), std::string::npos) << run.output;
  const auto notices = tombeck_test::LinesStartingWith(run.errors, "tombeck: Progress cannot be saved: ");
  // Exactly one notice: a failure to save must be reported, but not again at each further attempt.
  ASSERT_EQ(notices.size(), 1u) << run.errors;
  EXPECT_NE(notices[0].find("It would be saved in " + data + "/tombeck.db."), std::string::npos) << notices[0];
}

}  // namespace
