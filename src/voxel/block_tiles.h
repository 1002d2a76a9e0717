#pragma once
// The blocks' textures: small tiles drawn here in code, one per surface
// (grass top, planks, brick, ...). A tile is a pattern that multiplies the
// face's colour rather than a picture with colours of its own: a texel of
// 128 leaves the colour as it is, 255 nearly doubles it. So a type keeps the
// colours of its table row, a tint still colours it, and the same tile serves
// every colour of plaster. Where a tile needs a second colour (the green rim
// of a grass side, mortar between bricks) it carries it as the ratio to the
// face colour, capped at the doubling.
//
// Each type names a tile set: the tiles of its top, its sides and its bottom.
// The meshers ask FaceTile for the tile of each face and store it in the
// vertex; the renderer uploads every tile as a layer of one texture array;
// the shop's software icons read the same texels.
#include <cstdint>
#include <string_view>
#include <vector>

namespace voxel {

enum class Tile : std::uint8_t {
  Plain,  // a type without a tile of its own
  GrassTop,
  GrassSide,
  Dirt,
  Stone,
  Sand,
  Water,
  Bark,
  WoodEnd,
  Leaves,
  GrassTuft,  // the plant's blades, the rest see-through
  Planks,
  Brick,
  Cobblestone,
  Glass,
  RoofTile,
  Plaster,
  Torch,  // a post: stick below, flame above, drawn over the whole tile
  Count
};

inline constexpr int kTileCount = static_cast<int>(Tile::Count);
inline constexpr int kTilePixels = 16;

// The tile set of a type by its name; 0 (every face Plain) for a name without one.
std::uint8_t TileSetOf(std::string_view typeName);
// The tile of face `face` (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) of a type of
// tile set `tileSet`. Both meshers call this, so that their faces agree.
Tile FaceTile(std::uint8_t tileSet, int face);

// A tile's texels, kTilePixels square, RGBA, rows from the bottom (v up).
std::vector<std::uint8_t> TileImage(Tile tile);

}  // namespace voxel
