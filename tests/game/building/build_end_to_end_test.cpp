// The first house of a new player, end to end on the real world and
// controller: choose house 0, preview it, confirm, then aim at and tap every
// pending cell until the house stands, with one un-build on the way.
#include <gtest/gtest.h>

#include "build_driver.h"
#include "engine/application.h"
#include "game/building/model_cells.h"

namespace {

using buildtest::BuildDriver;
using buildtest::BuildFixture;

class EndToEndTest : public BuildFixture {
 protected:
  void SetUp() override {
    BuildFixture::SetUp();
    keepShippedModels = true;
    Start();
    world->settings.viewDistanceVertical = 1;
    world->SetAnchor(control->transform());
    world->GenerateAroundAnchorNow();
    Hold("Planks", 500);
    Tick(10);  // land on the ground
  }
};

TEST_F(EndToEndTest, FirstHouseFromPreviewToCompletion) {
  BuildDriver drive(*this);
  const auto row = drive.ChooseRow(0);
  ASSERT_TRUE(row);
  const int gold0 = api->GetPotion(), exp0 = api->GetPlayerInventory()->experience;

  drive.OpenPreview(control->transform()->position() + glm::vec3(0, -1, 8));
  Tick(5);  // the preview follows the view centre; the site test runs each physics step
  ASSERT_TRUE(control->modelBuildPreview);
  ASSERT_TRUE(control->modelBuildPreviewGO && control->modelBuildPreviewGO->activeSelf());
  const glm::vec3 anchor = control->modelBuildPreviewPosition;
  EXPECT_EQ(anchor.y, 4) << "the preview stands on the ground block under the view centre";
  ASSERT_TRUE(drive.Confirm());
  EXPECT_EQ(engine::Audio::Played().back(), "reserve") << "the site taken is heard";
  EXPECT_FALSE(tombeck::VoxelBuildMode::IsBuildMode());
  TickSeconds(0.6);

  auto builder = Builder();
  voxel::ModelDefinition* house = Model(0);
  ASSERT_EQ(builder->numberModel, 0);
  ASSERT_EQ(builder->posBuilder.size(), house->cells.size());
  EXPECT_EQ(builder->posBuilder, tombeck::ModelCellPositions(*house, 0, anchor + glm::vec3(0, 1, 0)));
  for (const auto& p : builder->posBuilder) EXPECT_FALSE(Solid(p)) << "reserved cells are empty";

  // A tap at the site aimed at the sky finds no cell: it is heard, and
  // changes nothing.
  control->LookAt(control->transform()->position() + glm::vec3(0, 40, 1));
  input->screenPos = glm::vec3(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f, 0);
  input->pressNext.push_back(voxel::InputButton::Build);
  Tick();
  EXPECT_EQ(engine::Audio::Played().back(), "miss");
  EXPECT_TRUE(Builder()->posComplete.empty());

  // The first cell, then a hit on it: it is pending again, at the end.
  const glm::vec3 first = builder->posBuilder.front();
  ASSERT_TRUE(drive.TapNext());
  ASSERT_TRUE(Solid(first));
  ASSERT_EQ(Builder()->posComplete, std::vector<glm::vec3>{first});
  control->Teleport({first.x, 4.5f, first.z - 4});  // within the hit's reach
  control->LookAt(first);
  input->pressNext.push_back(voxel::InputButton::Fire);
  Tick();
  ASSERT_TRUE(Builder()->posComplete.empty());
  ASSERT_EQ(Builder()->posBuilder.back(), first);

  int taps = 0;
  const int limit = static_cast<int>(house->cells.size()) * 2;
  while (control->IsBuildProgress() && taps < limit && drive.TapNext()) ++taps;
  EXPECT_FALSE(control->IsBuildProgress()) << "after " << taps << " taps";
  EXPECT_EQ(taps, static_cast<int>(house->cells.size()));

  for (const auto& p : tombeck::ModelCellPositions(*house, 0, anchor + glm::vec3(0, 1, 0))) EXPECT_TRUE(Solid(p));
  EXPECT_EQ(api->GetPotion(), gold0 + row->Gold());
  EXPECT_EQ(api->GetPlayerInventory()->experience, exp0 + row->EXP());
  EXPECT_EQ(Builder()->numberModel, -1);
  EXPECT_EQ(hud->shownAt.size(), 1u);
  EXPECT_EQ(events.front(), "LevelStart " + row->Name());
  EXPECT_EQ(events.back(), "EarnVirtualCurrency Gold " + std::to_string(row->Gold()));

  // The finished house is a footprint for the next site test.
  ASSERT_EQ(mode->modelBounds().size(), 1u);
  mode->transform()->SetPosition(anchor);
  EXPECT_FALSE(mode->IsCanBuildThisPosition());
}

}  // namespace
