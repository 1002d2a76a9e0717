/*
 * Boots the config manager on the shipped assets and on small temporary folders, and checks what
 * its two tables hold once loading has ended. Boot starts an engine on one assets folder and adds
 * the manager; Init then begins the loading, and frames are ticked before the tables are read. The
 * shipped tables are checked as game content, row against row. The temporary folders check
 * failure: a table that cannot be read is present but empty, the log names it, and the callback
 * still comes once.
 */
#include "game/config/config_mgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "game/config/config_tables.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "voxel/model_loader.h"

namespace {

using namespace tombeck;

class ConfigMgrTest : public testsupport::EngineTest {
 protected:
  void Boot(const std::string& assetsDir) {
    // Lines logged before this boot are dropped, so a test that boots once per case counts only
    // that case's messages.
    engine::Debug::Clear();
    engineOptions.assetsDir = assetsDir;
    StartEngine();
    RegisterConfigTables(engine->resources());
    mgr = engine->CreateGameObject("Config")->AddComponent<ConfigMgr>();
  }
  void Frames(int n) { Tick(n); }

  ConfigMgr* mgr = nullptr;
};

TEST_F(ConfigMgrTest, LoadsBothShippedTablesThenCallsBackOnce) {
  Boot(TOMBECK_ASSETS_DIR);
  int calls = 0;
  mgr->Init([&] {
    ++calls;
    // Checked inside the callback, because a check after the frames would also pass if the
    // callback came before a table was there.
    EXPECT_NE(mgr->_ConfigHouse(), nullptr);
    EXPECT_NE(mgr->_ConfigLevel(), nullptr);
  });
  Frames(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ConfigMgr::Instance(), mgr);
}

TEST_F(ConfigMgrTest, TheShippedContentIsASensibleProgression) {
  Boot(TOMBECK_ASSETS_DIR);
  mgr->Init({});
  Frames(3);
  ASSERT_NE(mgr->_ConfigHouse(), nullptr);
  const auto& houses = mgr->_ConfigHouse()->GetAllRecord();
  ASSERT_FALSE(houses.empty());
  // Row i is the house of line i of the model list: the two grow together,
  // and each model repeats its row's name, so a list out of step shows.
  const auto models = voxel::LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt",
                                           voxel::VoxelDefinitions::WithDefaults());
  EXPECT_EQ(houses.size(), models.size());
  // A difference in size does not end the test: the loop still shows which names differ, and the
  // bound on models keeps it inside the shorter list.
  for (std::size_t i = 0; i < houses.size(); ++i) {
    EXPECT_FALSE(houses[i]->Name().empty());
    if (i < models.size()) {
      EXPECT_EQ(models[i]->name, houses[i]->Name()) << models[i]->file;
    }
    EXPECT_GT(houses[i]->Gold(), 0);
    EXPECT_GT(houses[i]->EXP(), 0);
    // Row 0 has no row before it, and i - 1 would wrap around to a huge index. From row 1 on the
    // values rise strictly, so two houses at one price fail; IDs may skip numbers.
    if (i == 0) continue;
    EXPECT_GT(houses[i]->ID(), houses[i - 1]->ID());
    EXPECT_GT(houses[i]->Price(), houses[i - 1]->Price()) << houses[i]->Name();
    EXPECT_GT(houses[i]->Gold(), houses[i - 1]->Gold()) << houses[i]->Name();
    EXPECT_GT(houses[i]->EXP(), houses[i - 1]->EXP()) << houses[i]->Name();
  }
  const auto& levels = mgr->_ConfigLevel()->GetAllRecord();
  ASSERT_GE(levels.size(), 20u);
  EXPECT_EQ(levels[0]->Level(), 1);
  EXPECT_EQ(levels[0]->Exp(), 0) << "a new player is level 1";
  for (std::size_t i = 1; i < levels.size(); ++i) {
    // With row 0 at level 1 and no gaps, row i is level i + 1, so row 19 is level 20.
    EXPECT_EQ(levels[i]->Level(), levels[i - 1]->Level() + 1);
    EXPECT_GT(levels[i]->Exp(), levels[i - 1]->Exp());
  }
  EXPECT_LE(levels[1]->Exp(), houses[0]->EXP()) << "the first house reaches level 2";
}

TEST_F(ConfigMgrTest, ABrokenTableIsLoggedAndLoadsEmptySoTheChainGoesOn) {
  testsupport::TempDir assets;
  std::filesystem::create_directories(assets.path() / "DataTable");
  std::ofstream(assets.path() / "DataTable/ConfigHouse.csv") << "id,name,price,gold,exp,maxbuild\n1,Hut,x,1,1,1\n";
  std::ofstream(assets.path() / "DataTable/ConfigLevel.csv") << "level,exp\n1,0\n";
  Boot(assets.str());
  int calls = 0;
  mgr->Init([&] { ++calls; });
  Frames(10);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(mgr->_ConfigHouse(), nullptr);
  EXPECT_TRUE(mgr->_ConfigHouse()->GetAllRecord().empty()) << "no half-read rows";
  EXPECT_TRUE(engine::Debug::Contains(
      R"(table DataTable/ConfigHouse, line 2, column 3: price: "x" is not a valid int; the game goes on without its rows)"));
  ASSERT_NE(mgr->_ConfigLevel(), nullptr);
  EXPECT_EQ(mgr->_ConfigLevel()->GetAllRecord().size(), 1u);
}

TEST_F(ConfigMgrTest, AMissingFileNamesThePath) {
  testsupport::TempDir assets;
  Boot(assets.str());
  mgr->Init({});
  Frames(2);
  EXPECT_TRUE(testsupport::LogHas("DataTable/ConfigHouse.csv"));
}

TEST_F(ConfigMgrTest, ATableIsReadOnlyFromARegularFileOfSensibleSizeAndAnEmptyOneIsNamed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // makes DataTable/ConfigHouse.csv
    engine::LogLevel level;
    std::string named;
  };
  // The first two files can be read and merely hold no rows, which is a warning; the others are
  // refused with an error. A FIFO without a writer blocks its reader and /dev/zero has no end, so
  // a plain read to the end would never finish. The last file has 5 * 1048576 digits and 3 header
  // bytes, 5242883 in all, above 4194304.
  const std::vector<Case> cases = {
      {"header only", [](const fs::path& f) { std::ofstream(f) << "id,name,price,gold,exp,maxbuild\n"; },
       engine::LogLevel::Warning, "has no rows below its header"},
      {"empty", [](const fs::path& f) { std::ofstream{f}; }, engine::LogLevel::Warning, "has no rows below its header"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, engine::LogLevel::Error,
       "is a FIFO, not a file to read"},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, engine::LogLevel::Error,
       "is a device, not a file to read"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, engine::LogLevel::Error,
       "is a folder, not a file to read"},
      {"5 MiB", [](const fs::path& f) { std::ofstream(f) << "id\n"
                                                         << std::string(5u << 20, '1'); },
       engine::LogLevel::Error, "more than the 4194304 it may have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir assets;
    fs::create_directories(assets.path() / "DataTable");
    c.make(assets.path() / "DataTable/ConfigHouse.csv");
    std::ofstream(assets.path() / "DataTable/ConfigLevel.csv") << "level,exp\n1,0\n";
    Boot(assets.str());
    int calls = 0;
    mgr->Init([&] { ++calls; });
    Frames(10);
    EXPECT_EQ(calls, 1) << "the chain goes on";
    ASSERT_NE(mgr->_ConfigHouse(), nullptr);
    EXPECT_TRUE(mgr->_ConfigHouse()->GetAllRecord().empty());
    int named = 0;
    // A line counts only with the expected level, the table's name at its very start and the
    // expected words; a message logged twice fails too.
    for (const auto& line : engine::Debug::Lines())
      named += line.level == c.level && line.text.find("table DataTable/ConfigHouse: ") == 0 &&
               line.text.find(c.named) != std::string::npos;
    EXPECT_EQ(named, 1) << c.named;
    // The engine goes before this round's temporary folder does, and mgr must not be used until
    // the next Boot sets it.
    engine.reset();
  }
}

}  // namespace
