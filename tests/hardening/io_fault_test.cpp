// A disk that fails under the game: every file operation of a tap, a house's
// reservation, the finish-now fill and a start fails in turn (the n-th open,
// read, write, sync, truncation, lock or size query), with an I/O error or a
// full disk, once or from then on. After each run:
//   - nothing the game was told is saved is lost, and once the disk works
//     again the store catches up with what the player sees;
//   - a start (also one after a kill while the disk was failing) never
//     begins a new game from a readable file and never renames it damaged;
//   - the world and the document agree cell for cell (every built cell
//     holds a block, every pending one is empty);
//   - the player was told whenever saving stopped;
//   - no storage error ends the game, and no boot sticks.
// The normal run tries every third operation; TOMBECK_LONG=1 tries them all.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "engine/storage/storage.h"
#include "engine/ui/ui_tree.h"
#include "game/building/build_fixture.h"
#include "hardening/boot_fixture.h"
#include "hardening/fault_vfs.h"
#include "voxel/voxel_world.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

Files ReadFolder(const fs::path& folder) {
  Files files;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void WriteFolder(const fs::path& folder, const Files& files) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The stored document, read by a connection of its own.
std::string StoredDocument(const fs::path& folder) {
  sqlite3* db = nullptr;
  std::string out = "<none>";
  const std::string path = (folder / "tombeck.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'DataPlayer'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

bool LongRun() {
  const char* value = std::getenv("TOMBECK_LONG");
  return value && std::string(value) == "1";
}

struct FaultMode {
  const char* name;
  int code;  // 0: the operation's own I/O error
  bool persistent;
};
constexpr FaultMode kModes[] = {
    {"I/O error once", 0, false},
    {"I/O error from then on", 0, true},
    {"full disk once", SQLITE_FULL, false},
    {"full disk from then on", SQLITE_FULL, true},
};
constexpr FaultOp kOps[] = {FaultOp::Open,     FaultOp::Read, FaultOp::Write,   FaultOp::Sync,
                            FaultOp::Truncate, FaultOp::Lock, FaultOp::FileSize};

int IoErrorOf(FaultOp op) {
  switch (op) {
    case FaultOp::Open:
      return SQLITE_CANTOPEN;
    case FaultOp::Read:
      return SQLITE_IOERR_READ;
    case FaultOp::Write:
      return SQLITE_IOERR_WRITE;
    case FaultOp::Sync:
      return SQLITE_IOERR_FSYNC;
    case FaultOp::Truncate:
      return SQLITE_IOERR_TRUNCATE;
    case FaultOp::Lock:
      return SQLITE_IOERR_LOCK;
    case FaultOp::FileSize:
      return SQLITE_IOERR_FSTAT;
  }
  return SQLITE_IOERR;
}

void Arm(FaultOp op, const FaultMode& mode, int n) {
  const int code = mode.code ? mode.code : IoErrorOf(op);
  if (mode.persistent) {
    // From the n-th on: the first n-1 pass, then every one fails.
    FaultVfs::Get().FailFrom(op, n, code);
  } else {
    FaultVfs::Get().FailNth(op, n, code);
  }
}

// What the closing line of each sweep counts.
struct Counts {
  int runs = 0, lost = 0, newGames = 0, disagreements = 0, stuck = 0, quit = 0;
  void Print(const char* what) const {
    std::printf("[ io faults ] %s: %d runs, %d lost, %d new games, %d disagreements, %d stuck, %d quit\n", what, runs,
                lost, newGames, disagreements, stuck, quit);
  }
};

// 12 cells, 3 by 2 by 2.
const char* kShed = "name Shed\nsize 3 2 2\nkey B Brick\nlayer 0\nBBB\nBBB\nlayer 1\nBBB\nBBB\n";

class FolderScene : public buildtest::BuildScene {
 public:
  std::string dataDir() const override { return folder.str(); }
  testsupport::TempDir folder;
};

class IoFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FaultVfs::Get().Clear();
    engine::Debug::Clear();
    house_ = scene_.AddModel(kShed);
  }
  void TearDown() override {
    FaultVfs::Get().Clear();
    scene_.Stop();
  }

  fs::path Folder() const { return scene_.folder.path(); }

  // The shop's confirm of the shed on the ground ahead, then the reservation's run.
  void Reserve() {
    scene_.Hold("Brick");
    scene_.ChooseHouse("Shed", 50, 20);
    scene_.mode->NumberModelNowBuild = house_;
    auto* control = scene_.control;
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = {0, 4, 4};
    control->crosshairHitInfo.normal = {0, 1, 0};
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), house_);
    control->ModelBuildPreviewUpdate();
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), house_);
    scene_.TickSeconds(0.6);
  }
  // A tap on the first pending cell, as the player's finger lands on it.
  void TapNext() {
    const auto pending = scene_.Builder()->posBuilder;
    if (pending.empty()) return;
    if (!scene_.player->HasValidSelection()) scene_.Hold("Brick");
    auto* control = scene_.control;
    scene_.input->screenPos = scene_.camera->WorldToScreenPoint(pending.front());
    scene_.input->screenPos.z = 0;
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = {0, 4, -4};
    control->crosshairHitInfo.normal = {0, 1, 0};
    control->crosshairHitInfo.type = scene_.world->GetVoxelDefinition("Grass");
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), -1);
    scene_.Tick(2);
  }

  // Every built cell holds a block and every pending one is empty; false (with
  // the cell named) otherwise.
  bool Agrees() {
    const auto builder = scene_.Builder();
    for (const auto& p : builder->posComplete)
      if (!scene_.Solid(p)) {
        ADD_FAILURE() << "built cell (" << p.x << ", " << p.y << ", " << p.z << ") holds no block";
        return false;
      }
    for (const auto& p : builder->posBuilder)
      if (scene_.Solid(p)) {
        ADD_FAILURE() << "pending cell (" << p.x << ", " << p.y << ", " << p.z << ") holds a block";
        return false;
      }
    return true;
  }

  // A start on `files`: loads at least `atLeastBuilt` built cells of a game
  // that is not new, agreeing with its world, nothing renamed damaged.
  void CheckStart(const Files& files, std::size_t atLeastBuilt, std::size_t atLeastHouses, Counts& counts) {
    scene_.Stop();
    WriteFolder(Folder(), files);
    engine::Debug::Clear();
    scene_.Start();
    const auto builder = scene_.Builder();
    const bool damaged = scene_.LogHas("is damaged") || scene_.LogHas("cannot be read");
    if (damaged || builder->modelBuilders.size() < atLeastHouses) {
      ++counts.newGames;
      ADD_FAILURE() << "the saved game was not loaded (" << builder->modelBuilders.size() << " houses)";
    }
    // A house completed since (the fill) or a new one reserved starts its own count.
    if (builder->numberModel >= 0 && builder->modelBuilders.size() == atLeastHouses &&
        builder->posComplete.size() < atLeastBuilt) {
      ++counts.lost;
      ADD_FAILURE() << builder->posComplete.size() << " built cells came back, " << atLeastBuilt << " were saved";
    }
    if (!Agrees()) ++counts.disagreements;
  }

  // The flow from the saved game `base`, against a failure at every
  // operation of each kind it makes; `houses` is the houses the saved game
  // holds, `built` its built cells.
  void Sweep(const char* what, const Files& base, std::size_t houses, std::size_t built,
             const std::function<void()>& flow, bool throughTheStart = false) {
    Counts counts;
    WriteFolder(baseFolder_.path(), base);
    const int step = LongRun() ? 1 : 3;
    for (const FaultOp op : kOps) {
      for (const FaultMode& mode : kModes) {
        for (int n = 1; n < 400; n += step) {
          SCOPED_TRACE(std::string(what) + ": " + mode.name + " at " + FaultOpName(op) + " " + std::to_string(n));
          scene_.Stop();
          WriteFolder(Folder(), base);
          engine::Debug::Clear();
          const int noticeBefore = engine::CurrentSaveFailureNotice().serial;
          const int errorsBefore = static_cast<int>(testsupport::LogErrors().size());
          if (throughTheStart) Arm(op, mode, n);
          scene_.Start();
          if (!throughTheStart) Arm(op, mode, n);
          bool quit = false;
          try {
            flow();
          } catch (const std::exception& e) {
            quit = true;
            ADD_FAILURE() << "the game ended: " << e.what();
          }
          const bool fired = FaultVfs::Get().Fired();
          const bool failed = static_cast<int>(testsupport::LogErrors().size()) > errorsBefore;
          const bool told = engine::CurrentSaveFailureNotice().serial != noticeBefore;
          const Files duringFault = ReadFolder(Folder());  // as a kill now would leave them
          FaultVfs::Get().Clear();
          if (!fired) break;  // the flow no longer reaches operation n
          ++counts.runs;
          if (quit) ++counts.quit;
          if (failed) {
            EXPECT_TRUE(told) << "saving stopped and the player was not told";
          }

          // A run that could not read the save gave saving up for good (and
          // said so): the store must hold the saved game as it was.
          const bool gaveUp = testsupport::LogHas("save unavailable") || testsupport::LogHas("saves nothing");
          // While playing (a world whose chunks could not be read shows the
          // terrain in their place, and saves nothing; with the document
          // read it lists cells the terrain does not hold).
          if (!gaveUp || testsupport::LogHas("saves nothing")) {
            SCOPED_TRACE("in the running game, right after the fault");
            if (!Agrees()) ++counts.disagreements;
          }
          // The disk works again: the store catches up within its retry.
          scene_.TickSeconds(1.5);
          const std::string seen = scene_.store->DocumentText();
          const std::size_t builtNow = scene_.Builder()->posComplete.size();
          const std::size_t housesNow = scene_.Builder()->modelBuilders.size();
          if (gaveUp) {
            EXPECT_TRUE(told) << "saving was given up and the player was not told";
            if (StoredDocument(Folder()) != StoredDocument(baseFolder_.path())) {
              ++counts.lost;
              ADD_FAILURE() << "a run that gave saving up changed the saved game";
            }
          } else if (StoredDocument(Folder()) != seen) {
            ++counts.lost;
            ADD_FAILURE() << "the store did not catch up once the disk worked";
          }
          const Files after = ReadFolder(Folder());
          {
            SCOPED_TRACE("the next start, once the disk worked again");
            if (gaveUp)
              CheckStart(after, built, houses, counts);
            else
              CheckStart(after, builtNow, housesNow, counts);
          }
          if (!gaveUp && scene_.store->DocumentText() != seen) {
            ++counts.lost;
            ADD_FAILURE() << "the next start did not load what the player last saw";
          }
          {
            SCOPED_TRACE("a start after a kill while the disk was failing");
            CheckStart(duringFault, built, houses, counts);
          }
          if (HasFailure()) {
            counts.Print(what);
            return;
          }
        }
      }
    }
    counts.Print(what);
    EXPECT_GT(counts.runs, 20) << what << ": the faults reached the flow";
  }

  // A saved game: with `confirm`, the shed reserved and `taps` of its cells built.
  Files SavedGame(bool confirm, int taps) {
    scene_.Stop();
    WriteFolder(Folder(), {});
    scene_.Start();
    scene_.api->UpdatePotion(500);
    if (confirm) Reserve();
    for (int i = 0; i < taps; ++i) TapNext();
    scene_.Tick(5);
    scene_.Stop();
    return ReadFolder(Folder());
  }

  FolderScene scene_;
  testsupport::TempDir baseFolder_;  // the saved game a sweep starts from
  int house_ = 0;
};

TEST_F(IoFaultTest, ATapAgainstAFailingDisk) {
  const Files base = SavedGame(true, 2);
  scene_.Start();
  ASSERT_EQ(scene_.Builder()->posComplete.size(), 2u) << "the saved game has two cells built";
  Sweep("a tap", base, 1, 2, [&] {
    TapNext();
    TapNext();
  });
}

// The disk fails from the start on: the world may not load its chunks, and
// then no save of the run may reach the store without them.
TEST_F(IoFaultTest, AStartAndATapAgainstAFailingDisk) {
  const Files base = SavedGame(true, 2);
  Sweep(
      "a start and a tap", base, 1, 2, [&] { TapNext(); }, true);
}

TEST_F(IoFaultTest, AReservationAgainstAFailingDisk) {
  const Files base = SavedGame(false, 0);
  Sweep("a reservation", base, 0, 0, [&] { Reserve(); });
}

TEST_F(IoFaultTest, TheFinishNowFillAgainstAFailingDisk) {
  const Files base = SavedGame(true, 3);
  Sweep("the finish-now fill", base, 1, 3, [&] {
    scene_.control->DoBuildComplete();
    scene_.TickSeconds(2.3);
  });
}

// A disk that fills up mid-house: every tap still builds its cell, the next
// pending cell stays marked, the player is told, and once there is room the
// whole house so far is saved without a restart.
TEST_F(IoFaultTest, ADiskThatFillsKeepsTheHouseBuildableAndSavesOnceThereIsRoom) {
  const Files base = SavedGame(true, 1);
  WriteFolder(Folder(), base);
  scene_.Start();
  const std::string before = StoredDocument(Folder());
  const int noticeBefore = engine::CurrentSaveFailureNotice().serial;
  FaultVfs::Get().FailAll(FaultOp::Write, SQLITE_FULL);
  for (int k = 0; k < 3; ++k) {
    const std::size_t pending = scene_.Builder()->posBuilder.size();
    TapNext();
    ASSERT_EQ(scene_.Builder()->posBuilder.size(), pending - 1) << "tap " << k << " built its cell";
    ASSERT_TRUE(scene_.mode->_OutlineCube->activeSelf()) << "the next cell is marked";
    EXPECT_EQ(scene_.mode->_OutlineCube->transform()->position(), scene_.Builder()->posBuilder.front());
  }
  scene_.TickSeconds(3);
  EXPECT_NE(engine::CurrentSaveFailureNotice().serial, noticeBefore);
  EXPECT_NE(engine::CurrentSaveFailureNotice().text.find("not being saved"), std::string::npos);
  EXPECT_EQ(StoredDocument(Folder()), before) << "nothing written while full";
  FaultVfs::Get().Clear();
  scene_.TickSeconds(35);  // the retries have backed off to their longest wait
  EXPECT_EQ(StoredDocument(Folder()), scene_.store->DocumentText()) << "saved once there was room";
  EXPECT_TRUE(testsupport::LogHas("saved again after"));
  EXPECT_EQ(engine::CurrentSaveFailureNotice().text, "");
  scene_.Stop();
  scene_.Start();
  EXPECT_EQ(scene_.Builder()->posComplete.size(), 4u);
  EXPECT_TRUE(Agrees());
}

// The real boot (the app's scenes, the store opened as the game opens it).
class IoFaultStartTest : public BootFixture {};

TEST_F(IoFaultStartTest, AStartAgainstAFailingDiskNeverBeginsANewGameOrSticks) {
  ASSERT_TRUE(Launch(false));
  engine::PlayerPrefs::SetString("marker", "kept");
  Quit();
  const std::string saved = ReadRaw("DataPlayer");
  ASSERT_NE(saved, "<none>");
  const Files base = ReadFolder(data_->path());
  Counts counts;
  const int step = LongRun() ? 1 : 2;
  for (const FaultOp op : kOps) {
    for (const FaultMode& mode : kModes) {
      for (int n = 1; n < 400; n += step) {
        SCOPED_TRACE(std::string("a start: ") + mode.name + " at " + FaultOpName(op) + " " + std::to_string(n));
        WriteFolder(data_->path(), base);
        const int noticeBefore = engine::CurrentSaveFailureNotice().serial;
        Arm(op, mode, n);
        bool booted = false;
        try {
          booted = Launch(false, 300);
        } catch (const std::exception& e) {
          ++counts.quit;
          ADD_FAILURE() << "the game ended: " << e.what();
        }
        const bool fired = FaultVfs::Get().Fired();
        FaultVfs::Get().Clear();
        if (!fired) break;
        ++counts.runs;
        if (!booted) {
          ++counts.stuck;
          ADD_FAILURE() << "the boot did not reach the start screen";
        }
        const bool damaged = testsupport::LogHas("is damaged") || fs::exists(data_->path() / "tombeck.db.damaged-1");
        auto* data = engine::FindObjectOfType<tombeck::DataBaseModel>();
        const bool loaded = data && data->DocumentText() == saved;
        const bool told =
            !engine_->app().storageNotice.empty() || engine::CurrentSaveFailureNotice().serial != noticeBefore;
        if (damaged) {
          ++counts.newGames;
          ADD_FAILURE() << "a readable save was taken for damaged";
        } else if (!loaded && !told) {
          ++counts.newGames;
          ADD_FAILURE() << "the saved game was not loaded and the player was not told";
        }
        if (!loaded && told) {
          const auto* banner = engine::FindActiveWidget("StorageNoticeLB");
          EXPECT_NE(banner, nullptr) << "the notice is on the screen";
        }
        Quit();
        // The next start, on a disk that works, has everything.
        Launch(false);
        if (ReadRaw("DataPlayer") != saved || ReadRaw("marker") != "kept") {
          ++counts.lost;
          ADD_FAILURE() << "the saved game changed";
        }
        Quit();
        if (HasFailure()) {
          counts.Print("a start");
          return;
        }
      }
    }
  }
  counts.Print("a start");
  EXPECT_GT(counts.runs, 20);
}

// No lock on the data folder (main() could not take it): the saved game is
// played as it is, nothing is saved, and the player is told.
TEST_F(IoFaultStartTest, WithoutTheFoldersLockTheGameReadsTheSaveAndWritesNothing) {
  ASSERT_TRUE(Launch(false));
  Quit();
  const std::string saved = ReadRaw("DataPlayer");
  const Files before = ReadFolder(data_->path());
  beforeSetUp = [](engine::Engine& e) {
    e.app().storageRefused = "the data folder cannot be locked against a second game (Input/output error)";
  };
  ASSERT_TRUE(Launch(false));
  auto* data = engine::FindObjectOfType<tombeck::DataBaseModel>();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->DocumentText(), saved) << "the saved game is played";
  EXPECT_NE(engine_->app().storageNotice.find("cannot be locked against a second game"), std::string::npos)
      << engine_->app().storageNotice;
  EXPECT_NE(engine::FindActiveWidget("StorageNoticeLB"), nullptr) << "the notice is on the screen";
  EXPECT_FALSE(data->SaveData());
  Quit();
  beforeSetUp = {};
  EXPECT_EQ(ReadFolder(data_->path()), before) << "not a byte written";
}

}  // namespace
}  // namespace hardening
