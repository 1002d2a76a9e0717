// A power cut at every moment of a tap and of a house's reservation: after
// the cut, the disk holds the last document the game was told was saved,
// byte for byte, and the chunk rows saved with it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/building/world_model_placement.h"
#include "hardening/power_cut.h"
#include "hardening/save_fixture.h"
#include "platform/desktop/sqlite_storage.h"
#include "voxel/model_loader.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // file name -> bytes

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
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
}

// What a fresh connection reads: the document and every chunk row, as text.
struct Stored {
  std::string document = "<none>";
  std::string chunks;
  bool operator==(const Stored&) const = default;
};

Stored ReadStored(const fs::path& folder) {
  Stored s;
  sqlite3* db = nullptr;
  const std::string path = (folder / "tombeck.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    s.document = "<cannot open>";
    return s;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'DataPlayer'", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    s.document = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "SELECT save, x, y, z, revision, hex(data) FROM voxel_chunks ORDER BY save, x, y, z", -1,
                         &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < 6; ++c) {
        const auto* text = sqlite3_column_text(st, c);
        s.chunks += text ? reinterpret_cast<const char*>(text) : "null";
        s.chunks += c < 5 ? "," : "\n";
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return s;
}

const char* kHouse = "name Shed\nsize 3 2 2\nkey B Brick\nlayer 0\nBBB\nBBB\nlayer 1\nBBB\nBBB\n";

class PowerCutTest : public SaveFixture {
 protected:
  void TearDown() override {
    PowerCut::Get().Disarm();
    PowerCut::Get().onCut = {};
    SaveFixture::TearDown();
  }

  // Every commit the game makes is, once it returns, reported saved; at that
  // moment the files hold exactly that commit, and a copy of them is what
  // the disk must give back after a later cut.
  void WatchCommits() {
    lastCommitted_ = ReadFolder(dir_->path());
    sqlite3_wal_hook(
        engine::SqliteDatabaseOf(engine_->storage()).handle(),
        [](void* self, sqlite3* db, const char* name, int frames) {
          // Stands in for the automatic checkpoint this hook replaces.
          if (frames >= 1000) sqlite3_wal_checkpoint(db, name);
          static_cast<PowerCutTest*>(self)->lastCommitted_ = ReadFolder(static_cast<PowerCutTest*>(self)->dir_->path());
          return SQLITE_OK;
        },
        this);
  }

  // One scenario from a saved game (block 0 and its gold), cut at every
  // operation it makes on the database files, quit included.
  void CutEverywhere(const char* what, const std::function<void()>& scenario) {
    NewFolder();
    Restart();
    Tap(0);
    Frames(2);
    Quit();
    const Files base = ReadFolder(dir_->path());

    int operations = 0;
    for (int cut = 0; cut == 0 || cut <= operations; ++cut) {
      SCOPED_TRACE(std::string(what) + ", cut before operation " + std::to_string(cut));
      NewFolder();
      WriteFolder(dir_->path(), base);
      Restart();
      Frames(2);
      WatchCommits();
      testsupport::TempDir image;
      Files expected;
      PowerCut::Get().onCut = [&] { expected = lastCommitted_; };
      PowerCut::Get().Arm(dir_->str(), cut, image.str());
      scenario();
      Quit();
      PowerCut::Get().Disarm();
      if (cut == 0) {
        operations = PowerCut::Get().Operations();
        ASSERT_GT(operations, 3) << "the scenario writes";
        continue;
      }
      ASSERT_TRUE(PowerCut::Get().Cut());

      testsupport::TempDir committed;
      WriteFolder(committed.path(), expected);
      const Stored want = ReadStored(committed.path());
      const Stored found = ReadStored(image.path());
      ASSERT_NE(want.document, "<none>");
      EXPECT_EQ(found.document, want.document) << "the last document reported saved";
      EXPECT_EQ(found.chunks, want.chunks) << "the chunks saved with it";

      // The next start on the cut disk loads that document as it is.
      dir_ = std::make_unique<testsupport::TempDir>();
      WriteFolder(dir_->path(), ReadFolder(image.path()));
      Restart();
      EXPECT_EQ(store->DocumentText(), want.document);
      EXPECT_EQ(LinesContaining("unreadable"), 0);
      EXPECT_TRUE(HasBlock(0));
      engine_.reset();
      if (::testing::Test::HasFailure()) return;
    }
    std::printf("[ cuts    ] %s: %d\n", what, operations);
  }

  Files lastCommitted_;
};

TEST_F(PowerCutTest, AtEveryCutOfATapTheLastSavedDocumentAndItsChunksComeBack) {
  CutEverywhere("a tap", [&] {
    Tap(1);
    Frames(2);
    Tap(2);
    Frames(2);
  });
}

TEST_F(PowerCutTest, AtEveryCutOfAReservationTheLastSavedDocumentAndItsChunksComeBack) {
  const auto model = voxel::ParseModel(kHouse, "shed", voxel::VoxelDefinitions::WithDefaults());
  CutEverywhere("a reservation", [&] {
    auto* placement = world->gameObject()->AddComponent<tombeck::WorldModelPlacement>();
    const glm::vec3 at(40, 6, 40);
    placement->ModelPlace(at, model.get(), at - glm::vec3(0, 1, 0), 0.5f, 0, 1, true, {});
    Frames(40);
    ASSERT_EQ(api->GetPlayerBuilder()->modelBuilders.size(), 1u) << "the site is recorded";
  });
}

}  // namespace
}  // namespace hardening
