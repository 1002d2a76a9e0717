// Saves under storage faults: the n-th write or sync of the database fails
// (n = 1, 2, … until a save no longer reaches it) while a tap saves the
// player document and the chunks it changed in one transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "hardening/save_fixture.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/desktop/sqlite_storage.h"

namespace hardening {
namespace {

constexpr FaultKind kSaveFaults[] = {
    {"write error", FaultOp::Write, SQLITE_IOERR_WRITE},
    {"full disk", FaultOp::Write, SQLITE_FULL},
    {"fsync error", FaultOp::Sync, SQLITE_IOERR_FSYNC},
};

class StorageFaultTest : public SaveFixture {};

TEST_F(StorageFaultTest, AFailedSaveIsNeverReportedAsSavedAndTheNextSaveCarriesEverything) {
  // With a checkpoint after every commit, faults also land in the copy of
  // the log into the database file, after the save itself has committed.
  for (const bool checkpoints : {false, true}) {
    for (const FaultKind& kind : kSaveFaults) {
      int faults = 0;
      for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(std::string(kind.name) + " at operation " + std::to_string(n) +
                     (checkpoints ? ", checkpoint on every commit" : ""));
        NewFolder();
        Restart();
        if (checkpoints) engine::SqliteDatabaseOf(engine_->storage()).Exec("PRAGMA wal_autocheckpoint=1");
        Tap(0);
        const std::string good = store->DocumentText();

        FaultVfs::Get().FailNth(kind.op, n, kind.code);
        const int lines = LinesContaining("was not saved");
        Tap(1);
        const bool reported = LinesContaining("was not saved") > lines;
        const std::string new_text = store->DocumentText();
        const bool fired = FaultVfs::Get().Fired();
        FaultVfs::Get().Clear();
        if (!fired) break;  // this save no longer reaches operation n
        ++faults;

        const DiskState after = Snapshot();
        ASSERT_TRUE(after.opened);
        if (!reported) {
          EXPECT_EQ(after.document, store->DocumentText()) << "the save went on as if it had worked";
          EXPECT_EQ(after.chunkRows, 2);
        } else if (kind.op == FaultOp::Sync && after.document == new_text) {
          // The commit's pages were written and only their flush failed: what
          // reaches the disk is then unknown, and a restart may find the whole
          // new save. Never a part of it: the chunks came with the document.
          EXPECT_EQ(after.chunkRows, 2);
        } else {
          EXPECT_EQ(after.document, good) << "a failed save changed what a restart would load";
          EXPECT_EQ(after.chunkRows, 1);
        }

        // The game goes on, and the next save writes what the failed one could not.
        Frames(10);
        Tap(2);
        const DiskState later = Snapshot();
        EXPECT_EQ(later.document, store->DocumentText());
        EXPECT_EQ(later.chunkRows, 3);

        const std::string saved = store->DocumentText();
        Restart();
        EXPECT_EQ(store->DocumentText(), saved);
        EXPECT_EQ(api->GetPotion(), 30);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(HasBlock(k)) << "block " << k;
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_GT(faults, 0) << kind.name << ": no save reached the fault";
      std::printf("[ faults  ] %s%s: faults at %d successive operations of a save\n", kind.name,
                  checkpoints ? " (checkpoint on every commit)" : "", faults);
    }
  }
}

TEST_F(StorageFaultTest, TheWorldsOwnSaveReportsEachFailureAndTheChunksStayDue) {
  for (const FaultKind& kind : kSaveFaults) {
    int faults = 0;
    for (int n = 1; n < 100; ++n) {
      SCOPED_TRACE(std::string(kind.name) + " at operation " + std::to_string(n));
      NewFolder();
      Restart();
      Tap(0);
      world->VoxelPlace(BlockOf(1), world->GetVoxelDefinition("Brick"), false, voxel::kWhite);
      FaultVfs::Get().FailNth(kind.op, n, kind.code);
      const bool saved = world->SaveGame();  // as on going to the background
      const bool fired = FaultVfs::Get().Fired();
      FaultVfs::Get().Clear();
      if (!fired) break;
      ++faults;
      const int rows = Snapshot().chunkRows;
      if (saved) {
        EXPECT_EQ(rows, 2);
      } else if (!(kind.op == FaultOp::Sync && rows == 2)) {  // an unflushed commit may still reach the disk
        EXPECT_EQ(rows, 1);
      }
      EXPECT_TRUE(world->SaveGame());
      EXPECT_EQ(Snapshot().chunkRows, 2);
    }
    EXPECT_GT(faults, 0) << kind.name;
  }
}

TEST_F(StorageFaultTest, WhileTheWorldCannotSaveTheDocumentIsNotSavedWithoutIt) {
  {
    // A saved game from before the world kept chunks: no chunk table yet.
    engine::Engine earlier(platform::DesktopEngineOptions(dir_->str()));
    auto* data = earlier.CreateGameObject("Data")->AddComponent<tombeck::DataBaseModel>();
    data->CreateData({});
    data->UpdateData("inventory/potion", 250);
  }

  // The world's table cannot be made this run.
  FaultVfs::Get().FailAll(FaultOp::Write, SQLITE_IOERR_WRITE);
  Restart();
  FaultVfs::Get().Clear();
  EXPECT_EQ(LinesContaining("voxel world save unavailable"), 1);
  Tap(0);
  Frames(10);
  Quit();

  Restart();
  EXPECT_EQ(api->GetPotion() == 260, HasBlock(0)) << "the gold of a tap is saved exactly when its block is";
}

// A settings slider being dragged: the document is written every frame.
class SliderDrag : public engine::Component {
 public:
  tombeck::DataAPIController* api = nullptr;
  bool dragging = true;

 protected:
  void Update() override {
    if (!dragging) return;
    auto info = api->GetPlayerInfo();
    info->sensitivity = 0.5 + 1e-4 * static_cast<double>(engine::Time::frameCount());
    api->UpdateInfo(info);
  }
};

TEST_F(StorageFaultTest, AFullDiskIsLoggedOncePerEpisodeAndSavingResumesWhenThereIsRoom) {
  Restart();
  Tap(0);
  auto* drag = engine_->CreateGameObject("Slider")->AddComponent<SliderDrag>();
  drag->api = api;
  Frames(5);
  const std::string before = Snapshot().document;
  engine::Debug::Clear();

  FaultVfs::Get().FailAll(FaultOp::Write, SQLITE_FULL);
  Frames(120);
  world->VoxelPlace(BlockOf(1), world->GetVoxelDefinition("Brick"), false, voxel::kWhite);
  EXPECT_FALSE(world->SaveGame()) << "the world's own save (on pause) reports the failure";
  EXPECT_FALSE(store->SaveData());
  Frames(60);
  EXPECT_EQ(LinesContaining("full"), 1) << "one line for the whole episode";
  EXPECT_EQ(Snapshot().document, before) << "nothing was written while the disk was full";

  FaultVfs::Get().Clear();
  Frames(1);
  drag->dragging = false;
  Frames(1);
  const DiskState resumed = Snapshot();
  EXPECT_EQ(resumed.document, store->DocumentText());
  EXPECT_EQ(resumed.chunkRows, 2) << "the block placed while the disk was full";
  EXPECT_EQ(LinesContaining("saved again"), 1);

  drag->dragging = true;
  FaultVfs::Get().FailAll(FaultOp::Write, SQLITE_FULL);
  Frames(30);
  FaultVfs::Get().Clear();
  Frames(30);
  EXPECT_EQ(LinesContaining("full"), 2) << "a second episode, a second line";
}

TEST_F(StorageFaultTest, ACommitThatWroteNothingDoesNotEndAFailureEpisode) {
  Restart();
  Tap(0);
  Frames(2);
  engine::Debug::Clear();
  FaultVfs::Get().FailAll(FaultOp::Write, SQLITE_READONLY);
  Tap(1);
  EXPECT_FALSE(store->SaveData());
  {
    // Takes the write lock and commits with nothing to write: it touches no file, so it succeeds.
    engine::Database::Transaction nothing(engine::SqliteDatabaseOf(engine_->storage()));
    nothing.Commit();
  }
  Frames(5);
  EXPECT_EQ(LinesContaining("saved again"), 0) << "nothing was saved";
  FaultVfs::Get().Clear();
  Tap(2);
  EXPECT_EQ(LinesContaining("saved again after"), 1);
  EXPECT_EQ(Snapshot().document, store->DocumentText());
}

}  // namespace
}  // namespace hardening
