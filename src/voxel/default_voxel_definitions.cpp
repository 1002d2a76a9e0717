// DefaultVoxelDefinitions and DefaultTileSets: the built-in voxel types (the
// block kinds), one row each. The mesher multiplies a face's base colour by the
// voxel's own colour (its tint when placed); the tiles the row names (top,
// sides, bottom; block_tiles.h) draw its texture over it.
#include <array>
#include <cstddef>
#include <iterator>

#include "voxel/block_tiles.h"
#include "voxel/voxel_definition.h"

namespace voxel {
namespace {

// One built-in type as constant data: the text is held as const char* so that the whole table can
// be constexpr, and MakeDefinitions turns it into VoxelDefinition objects. The rows are filled by
// position, so a field added or moved here has to be followed in every row.
struct Row {
  const char* name;
  RenderKind kind;
  int opacity;
  int resistance;
  // Names another row, as CobbleSlab names Cobblestone and Grass names Dirt in the next field.
  // Nothing here checks that the name exists, so renaming a row means changing these references
  // too.
  const char* promotesTo;
  const char* dirt;
  bool facing;
  // A colour given with three channels gets alpha 255, the default of Color32; Water, Leaves and
  // Glass give their own.
  Color32 color;
  Color32 top;
  const char* placeSound;
  const char* breakSound;
  TileSet tiles;
};

// A tile set that wears one tile on every face.
constexpr TileSet Same(Tile tile) { return {tile, tile, tile}; }

// clang-format off
constexpr Row kRows[] = {
    // name, kind, light opacity, resistance, promotes to, dirt counterpart, faces the player, colour, top colour, sounds, tiles (top, sides, bottom)
    {"Grass",       RenderKind::Opaque,      15, 20, "",            "Dirt", false, {121, 96, 62},        {96, 158, 58},        "place_dirt",   "break_dirt",   {Tile::GrassTop, Tile::GrassSide, Tile::Dirt}},
    {"Dirt",        RenderKind::Opaque,      15, 20, "",            "",     false, {134, 96, 67},        {134, 96, 67},        "place_dirt",   "break_dirt",   Same(Tile::Dirt)},
    {"Stone",       RenderKind::Opaque,      15, 60, "",            "",     false, {125, 125, 125},      {132, 132, 132},      "place_stone",  "break_stone",  Same(Tile::Stone)},
    {"Sand",        RenderKind::Opaque,      15, 15, "",            "",     false, {219, 207, 163},      {226, 214, 170},      "place_sand",   "break_sand",   Same(Tile::Sand)},
    {"Water",       RenderKind::Water,       2,  0,  "",            "",     false, {52, 104, 196, 160},  {60, 116, 210, 160},  "place_water",  "",             Same(Tile::Water)},
    {"Wood",        RenderKind::Opaque,      15, 40, "",            "",     false, {102, 81, 51},        {168, 136, 86},       "place_wood",   "break_wood",   {Tile::WoodEnd, Tile::Bark, Tile::WoodEnd}},
    {"Leaves",      RenderKind::Transparent, 1,  5,  "",            "",     false, {58, 128, 42, 230},   {64, 138, 46, 230},   "place_leaves", "break_leaves", Same(Tile::Leaves)},
    {"TallGrass",   RenderKind::Cutout,      0,  1,  "",            "",     false, {92, 152, 52},        {92, 152, 52},        "place_leaves", "break_leaves", Same(Tile::GrassTuft)},
    {"Planks",      RenderKind::Opaque,      15, 35, "",            "",     true,  {180, 140, 90},       {186, 146, 96},       "place_wood",   "break_wood",   Same(Tile::Planks)},
    {"Brick",       RenderKind::Opaque,      15, 50, "",            "",     false, {160, 72, 56},        {150, 68, 52},        "place_stone",  "break_stone",  Same(Tile::Brick)},
    {"Cobblestone", RenderKind::Opaque,      15, 55, "",            "",     false, {112, 112, 112},      {118, 118, 118},      "place_stone",  "break_stone",  Same(Tile::Cobblestone)},
    {"CobbleSlab",  RenderKind::Custom,      15, 30, "Cobblestone", "",     true,  {112, 112, 112},      {118, 118, 118},      "place_stone",  "break_stone",  Same(Tile::Cobblestone)},
    {"Glass",       RenderKind::Transparent, 0,  5,  "",            "",     false, {200, 230, 255, 110}, {200, 230, 255, 110}, "place_glass",  "break_glass",  Same(Tile::Glass)},
    {"RoofTile",    RenderKind::Opaque,      15, 40, "",            "",     false, {150, 52, 40},        {162, 58, 44},        "place_stone",  "break_stone",  Same(Tile::RoofTile)},
    {"Plaster",     RenderKind::Opaque,      15, 30, "",            "",     false, {232, 226, 208},      {232, 226, 208},      "place_stone",  "break_stone",  Same(Tile::Plaster)},
    {"Log",         RenderKind::Opaque,      15, 40, "",            "",     true,  {92, 66, 40},         {150, 118, 72},       "place_wood",   "break_wood",   {Tile::WoodEnd, Tile::Bark, Tile::WoodEnd}},
};
// clang-format on

// Tile set numbers are one byte, 0 meaning no tiles.
static_assert(std::size(kRows) < 256);

// Gathered at compile time in the order of kRows, so that a type's tile set number n stands at
// index n - 1: Stone is row 2, its number is 3 and its tiles are kTileSets[2].
constexpr auto kTileSets = [] {
  std::array<TileSet, std::size(kRows)> sets{};
  for (std::size_t i = 0; i < sets.size(); ++i) sets[i] = kRows[i].tiles;
  return sets;
}();

// Builds the definitions in row order. That order has to match kTileSets, since the tile set
// number is taken from the row's index and not looked up by name.
std::vector<VoxelDefinition> MakeDefinitions() {
  std::vector<VoxelDefinition> out;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& row = kRows[i];
    VoxelDefinition d;
    d.name = row.name;
    d.renderType = row.kind;
    // The rows hold opacities from 0 to 15, so the narrowing loses nothing; a value over 255 would
    // wrap without a warning.
    d.opacity = static_cast<std::uint8_t>(row.opacity);
    d.resistancePoints = row.resistance;
    d.promotesTo = row.promotesTo;
    d.biomeDirtCounterpart = row.dirt;
    d.placeFacingPlayer = row.facing;
    d.color = row.color;
    d.topColor = row.top;
    // One more than the index, because 0 is kept for no tiles: Grass (i = 0) gets 1 and Log (i =
    // 15) gets 16.
    d.tiles = static_cast<std::uint8_t>(i + 1);
    d.placeSound = row.placeSound;
    d.breakSound = row.breakSound;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

// The table is built on the first call and lives until the program ends. It is const and does not
// grow, so references and pointers to its entries stay valid until then.
const std::vector<VoxelDefinition>& DefaultVoxelDefinitions() {
  static const std::vector<VoxelDefinition> table = MakeDefinitions();
  return table;
}

// A view of the constant array, which the caller does not own. Element 0 is the set numbered 1, so
// a definition's number needs 1 taken off before it is used as an index here.
std::span<const TileSet> DefaultTileSets() { return kTileSets; }

}  // namespace voxel
