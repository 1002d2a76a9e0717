#include "game/ui/house_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "engine/debug_log.h"
#include "game/config/config_house.h"
#include "voxel/model_loader.h"
#include "voxel/voxel_definition.h"

namespace {

using tombeck::HouseIcons;
using tombeck::IconImage;
using Rgba = std::array<int, 4>;

Rgba Pixel(const IconImage& image, float fx, float fy_from_top) {
  const int x = static_cast<int>(fx * image.width), y = static_cast<int>(fy_from_top * image.height);
  const std::size_t o = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[o], image.rgba[o + 1], image.rgba[o + 2], image.rgba[o + 3]};
}

std::shared_ptr<voxel::ModelDefinition> Parse(const std::string& text) {
  static const voxel::VoxelDefinitions types = voxel::VoxelDefinitions::WithDefaults();
  return voxel::ParseModel(text, "test", types);
}

TEST(HouseIcon, OneBlockShowsItsTopLitAndItsFrontAndSideShadedOnTheirSides) {
  // Top colour red, sides blue, cell colour white.
  auto model = Parse(
      "name Block\nsize 1 1 1\ntype Paint opaque color 0 0 200 top 200 0 0\nkey P Paint 255 255 255\nlayer 0\nP\n");
  const IconImage icon = tombeck::RenderHouseIcon(*model, 64);
  ASSERT_EQ(icon.width, 64);
  ASSERT_EQ(icon.height, 64);
  ASSERT_EQ(icon.rgba.size(), 64u * 64 * 4);
  EXPECT_EQ(Pixel(icon, 0.01f, 0.01f)[3], 0) << "transparent around the house";
  EXPECT_EQ(Pixel(icon, 0.5f, 0.28f), (Rgba{200, 0, 0, 255})) << "the top, unshaded";
  const Rgba front = Pixel(icon, 0.3f, 0.65f), side = Pixel(icon, 0.7f, 0.65f);
  EXPECT_EQ(front, (Rgba{0, 0, 164, 255})) << "the front (z = 0) on the left";
  EXPECT_EQ(side, (Rgba{0, 0, 128, 255})) << "the left side, darker, on the right";
}

TEST(HouseIcon, BlocksWearTheWorldsTilesAndATypeWithoutTilesStaysFlat) {
  // Colours inside the front face (clear of its edges), for one block of each type.
  auto colours_of = [](const std::string& type_line, const std::string& key) {
    const IconImage icon =
        tombeck::RenderHouseIcon(*Parse("name B\nsize 1 1 1\n" + type_line + "key P " + key + "\nlayer 0\nP\n"), 96);
    std::set<Rgba> seen;
    for (float fx = 0.22f; fx <= 0.38f; fx += 0.01f)
      for (float fy = 0.55f; fy <= 0.75f; fy += 0.01f) seen.insert(Pixel(icon, fx, fy));
    return seen.size();
  };
  EXPECT_GT(colours_of("", "Brick"), 3u) << "bricks and mortar";
  EXPECT_GT(colours_of("", "Planks"), 3u) << "boards and their seams";
  EXPECT_EQ(colours_of("type Paint opaque color 0 0 200 top 200 0 0\n", "Paint"), 1u)
      << "a type a model declares has no tile: its colour stays as authored";
}

TEST(HouseIcon, HiddenFacesAndEmptiedCellsDrawNothingOfTheirOwn) {
  // A solid 2-block tower and the same tower with its top emptied: the lower
  // block's top only shows once nothing stands on it.
  const std::string head =
      "name T\nsize 1 2 1\ntype Paint opaque color 0 0 200 top 200 0 0\nkey P Paint\nkey . empty\n";
  const IconImage tower = tombeck::RenderHouseIcon(*Parse(head + "layer 0\nP\nlayer 1\nP\n"), 64);
  const IconImage stub = tombeck::RenderHouseIcon(*Parse(head + "layer 0\nP\nlayer 1\n.\n"), 64);
  int red_tower = 0, red_stub = 0;
  for (std::size_t o = 0; o < tower.rgba.size(); o += 4) {
    red_tower += tower.rgba[o] > 150;
    red_stub += stub.rgba[o] > 150;
  }
  EXPECT_GT(red_tower, 0);
  EXPECT_EQ(red_tower, red_stub) << "one top face either way, at the same size (the box is the same)";
  EXPECT_EQ(Pixel(stub, 0.5f, 0.15f)[3], 0) << "nothing drawn where the emptied block would be";
  EXPECT_NE(Pixel(tower, 0.5f, 0.15f)[3], 0);
}

class ShippedHouses : public ::testing::Test {
 protected:
  ShippedHouses()
      : types(voxel::VoxelDefinitions::WithDefaults()),
        models(voxel::LoadModelList(std::string(TOMBECK_SOURCE_DIR) + "/assets/models/index.txt", types)) {}
  voxel::VoxelDefinitions types;
  std::vector<std::shared_ptr<voxel::ModelDefinition>> models;
};

TEST_F(ShippedHouses, EveryHouseGetsItsOwnFittedIconUnderItsRowName) {
  ASSERT_FALSE(models.empty());
  std::vector<std::vector<std::uint8_t>> seen;
  for (std::size_t i = 0; i < models.size(); ++i) {
    const auto icon = HouseIcons::Render(HouseIcons::SpriteName(static_cast<int>(i)), models, 96);
    ASSERT_TRUE(icon) << i;
    EXPECT_EQ(Pixel(*icon, 0.5f, 0.5f)[3], 255) << "the house fills the middle: " << models[i]->name;
    EXPECT_EQ(Pixel(*icon, 0.0f, 0.0f)[3], 0);
    for (const auto& other : seen) EXPECT_NE(other, icon->rgba) << models[i]->name << " looks like another house";
    seen.push_back(icon->rgba);
  }
  EXPECT_EQ(HouseIcons::SpriteName(3), "HouseIcon/3");
  for (const char* name : {"HouseIcon/99", "HouseIcon/-1", "HouseIcon/1x", "HouseIcon/", "panel", ""})
    EXPECT_FALSE(HouseIcons::Render(name, models)) << name;
}

TEST_F(ShippedHouses, AttachGivesEachRowItsModelAndIconAndNamesRowsWithoutOne) {
  tombeck::ConfigHouse table;
  table.ImportData("id,name,price,gold,exp,maxbuild\n1,Hut,0,60,30,10\n2,Cottage,150,120,60,8\n3,Extra,1,1,1,1\n");
  std::vector<std::shared_ptr<voxel::ModelDefinition>> two(models.begin(), models.begin() + 2);
  engine::Debug::Clear();
  HouseIcons::Attach(table, two);
  const auto& rows = table.GetAllRecord();
  EXPECT_EQ(rows[0]->ModelTemplate(), two[0]);
  EXPECT_EQ(rows[1]->SpriteIcon(), "HouseIcon/1");
  EXPECT_EQ(rows[2]->ModelTemplate(), nullptr);
  EXPECT_EQ(rows[2]->SpriteIcon(), "");
  EXPECT_TRUE(
      engine::Debug::Contains("HouseIcons: house row 2 (Extra) has no model in the model list; it gets no icon"));
}

TEST_F(ShippedHouses, AttachWarnsOfAModelNamedOtherwiseThanItsRow) {
  tombeck::ConfigHouse table;
  table.ImportData("id,name,price,gold,exp,maxbuild\n1,Hut,0,60,30,10\n2,Cottage,150,120,60,8\n");
  const auto shed = voxel::ParseModel("name Garden Shed\nsize 1 1 1\nkey P Planks\nlayer 0\nP\n", "shed.txt",
                                      voxel::VoxelDefinitions::WithDefaults());
  engine::Debug::Clear();
  HouseIcons::Attach(table, {models[0], shed});
  EXPECT_EQ(table.GetAllRecord()[1]->ModelTemplate(), shed) << "the pairing is by position all the same";
  EXPECT_TRUE(
      engine::Debug::Contains("HouseIcons: house row 1 (Cottage) is paired with model 'Garden Shed' "
                              "(shed.txt); the house is called by its row"));
  EXPECT_FALSE(engine::Debug::Contains("house row 0")) << models[0]->name;
}

}  // namespace
