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
// Each type names a tile set: the tiles of its top, its sides and its bottom,
// given in the type's own row of the block table
// (default_voxel_definitions.cpp). The meshers ask FaceTile for the tile of
// each face and store it in the vertex; the renderer uploads every tile as a
// layer of one texture array; the shop's software icons read the same texels.
// A block kind with a tile of its own adds the tile here (an entry of Tile and
// its case in Pattern) and names it in its row.
#include <cstdint>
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

struct TileSet {
  Tile top = Tile::Plain, side = Tile::Plain, bottom = Tile::Plain;
};

// The tile of face `face` (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) of a type of
// tile set `tileSet` (VoxelDefinition::tiles): set n is the tiles of row n of
// the block table, counted from 1; set 0, and a number past the table, draws
// every face Plain (a type a model declares has no tiles of its own). Both
// meshers call this, so that their faces agree.
Tile FaceTile(std::uint8_t tileSet, int face);

// A tile's texels, kTilePixels square, RGBA, rows from the bottom (v up).
std::vector<std::uint8_t> TileImage(Tile tile);

}  // namespace voxel
