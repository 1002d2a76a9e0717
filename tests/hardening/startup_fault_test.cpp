// Start-up under storage faults: the n-th open, write or sync of the
// database fails while the game boots, on a new install and on a saved game.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "game/data/data_api_controller.h"
#include "game/data/data_path.h"
#include "hardening/boot_fixture.h"
#include "platform/desktop/desktop_backends.h"

namespace hardening {
namespace {

// Both tests raise n from 1, with a fresh folder each round, and stop at the first round in which
// the fault does not fire, since operation n was then never reached. The first boots the game
// under the fault, quits and boots again without it. The second makes a bare engine write a pref,
// then retries on that same engine. The fault is shared state behind FaultVfs::Get(), so each
// round reads Fired(), then calls Clear() before the steps that must succeed.
constexpr FaultKind kStartupFaults[] = {
    {"open error", FaultOp::Open, SQLITE_CANTOPEN},
    {"write error", FaultOp::Write, SQLITE_IOERR_WRITE},
    {"full disk", FaultOp::Write, SQLITE_FULL},
    {"fsync error", FaultOp::Sync, SQLITE_IOERR_FSYNC},
};

// Compared as exact text after the faulty run, so even a rewrite with equal values but other
// formatting would fail the test.
const std::string kSavedSettings =
    R"({"info":{"sound":false,"daynight":true,"notification":true,"sensitivity":0.5,"removeads":false},)"
    R"("inventory":{"potion":250,"experience":80,"level":3},"playerBuilder":{"modelBuilders":[],)"
    R"("modelInFormation":{"id":0,"name":"not_have","price":0,"reward_gold":0,"reward_exp":0},)"
    R"("posBuilder":[],"posComplete":[],"rotationModel":0,"numberModel":0},"appinfor":null})";

class StartupFaultTest : public BootFixture {
 protected:
  void NewFolder() {
    // The engine goes first because it works on files in the folder replaced next.
    engine_.reset();
    data_ = std::make_unique<testsupport::TempDir>();
  }
};

TEST_F(StartupFaultTest, ABootThatCannotUseTheStoreLosesNothingAndTheNextStartWorks) {
  for (const bool saved : {false, true}) {
    for (const FaultKind& kind : kStartupFaults) {
      int faults = 0;
      for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE(std::string(saved ? "saved game, " : "new install, ") + kind.name + " at operation " +
                     std::to_string(n));
        NewFolder();
        if (saved) StoreRaw(tombeck::DataPath::DataKey, kSavedSettings);
        // Armed after the seeding, so the fault cannot hit StoreRaw.
        FaultVfs::Get().FailNth(kind.op, n, kind.code);
        // Either result is accepted under a fault; it only labels a mismatch below.
        const bool started = Launch(false, 300);
        const bool fired = FaultVfs::Get().Fired();
        FaultVfs::Get().Clear();
        Quit();
        // If a boot made five writes, n = 1 to 5 would fire and n = 6 would end here with faults
        // at 5.
        if (!fired) break;
        ++faults;
        if (saved) {
          EXPECT_EQ(ReadRaw(tombeck::DataPath::DataKey), kSavedSettings) << (started ? "started" : "stopped");
        }

        ASSERT_TRUE(Launch(false)) << "the next start";
        if (saved) {
          EXPECT_EQ(tombeck::DataAPIController::Instance()->GetPotion(), 250);
        }
        Quit();
        if (::testing::Test::HasFailure()) return;
      }
      if (saved && kind.op != FaultOp::Open) {
        EXPECT_EQ(faults, 0) << "loading a saved game writes nothing";
      } else {
        EXPECT_GT(faults, 0) << kind.name;
      }
      std::printf("[ faults  ] start-up, %s, %s: %d\n", saved ? "saved game" : "new install", kind.name, faults);
    }
  }
}

TEST_F(StartupFaultTest, AStoreThatFailedToOpenIsOpenedAfreshOnItsNextUse) {
  int faults = 0;
  for (int n = 1; n < 20; ++n) {
    SCOPED_TRACE("write error at operation " + std::to_string(n));
    NewFolder();
    // Local to the round, so it is destroyed before the next NewFolder.
    engine::Engine engine(platform::DesktopEngineOptions(data_->str()));
    FaultVfs::Get().FailNth(FaultOp::Write, n, SQLITE_IOERR_WRITE);
    try {
      engine.prefs().SetInt("k", 1);
    } catch (const engine::StorageError&) {
    }
    const bool fired = FaultVfs::Get().Fired();
    FaultVfs::Get().Clear();
    if (!fired) break;
    ++faults;
    // Writes 2, not 1, so a value left by the first attempt cannot pass.
    engine.prefs().SetInt("k", 2);
    EXPECT_EQ(engine.prefs().GetInt("k"), 2);
  }
  EXPECT_GE(faults, 2) << "the faults reach the making of the database and of its table";
}

}  // namespace
}  // namespace hardening
