#pragma once
// Shop icons drawn from the house models themselves: a small software render
// of a model's cells, seen from above its front-left corner (the front, z = 0,
// where the door is, on the left; the left side on the right), every block
// with its top and side colours and the world's tiles (block_tiles.h), the
// faces shaded by direction and edged so single blocks read. Runs anywhere, headless included; the renderer turns
// the picture into a sprite under the row's icon name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voxel {
struct ModelDefinition;
}

namespace tombeck {

class ConfigHouse;

struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, straight alpha; transparent around the house
};

// The house fitted into a square of `pixels` (at least 8) with a small margin.
IconImage RenderHouseIcon(const voxel::ModelDefinition& model, int pixels = 128);

class HouseIcons {
 public:
  static constexpr const char* kPrefix = "HouseIcon/";

  // "HouseIcon/" followed by the row position: unique even when two rows share a model name.
  static std::string SpriteName(int row);
  // Gives row i of the house table the i-th model and its icon name. Rows
  // beyond the model list keep no model and no icon (one error line each).
  // A house is called by its row's name (the shop, the saved document,
  // analytics); a model whose `name` line says otherwise gets a warning.
  static void Attach(ConfigHouse& table, const std::vector<std::shared_ptr<voxel::ModelDefinition>>& models);
  // The icon a sprite name stands for, or nothing when the name is not a
  // house icon of this list.
  static std::optional<IconImage> Render(const std::string& spriteName,
                                         const std::vector<std::shared_ptr<voxel::ModelDefinition>>& models,
                                         int pixels = 128);
};

}  // namespace tombeck
