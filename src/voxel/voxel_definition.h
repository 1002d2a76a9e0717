#pragma once
// Voxel types ("voxel definitions"): what a kind of block is and how it looks.
// The world keeps them in a registry; a voxel stores its type's registry index
// (0 means no type). Definitions are data: the built-in ones are rows of a table
// (default_voxel_definitions.cpp), a house model may declare its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "voxel/block_tiles.h"
#include "voxel/color32.h"

namespace voxel {

enum class RenderKind : std::uint8_t {
  Opaque,       // opaque, six faces
  Transparent,  // see-through, six faces (glass, leaves)
  Custom,       // drawn from its own model; meshed as a cube here
  Cutout,       // cross-shaped plant (grass, flowers); never blocks movement
  Water,
};

struct VoxelDefinition {
  std::string name;
  RenderKind renderType = RenderKind::Opaque;
  std::uint8_t opacity = 15;         // 0..15, how much light it blocks
  int resistancePoints = 30;         // strength a hit wears down; 0 cannot be broken
  std::string promotesTo;            // type a same-type placement turns this into (empty: none)
  std::string biomeDirtCounterpart;  // what it becomes under a block placed on top (empty: none)
  bool placeFacingPlayer = false;
  Color32 tintColor = kWhite;  // the colour a placement gives the voxel
  Color32 color = kWhite;      // base colour of the sides and bottom
  Color32 topColor = kWhite;   // base colour of the top face
  std::uint8_t tiles = 0;      // its faces' textures: a tile set number of FaceTile (block_tiles.h)
  std::string placeSound;      // sound names, played by the host
  std::string breakSound;

  bool BlocksMovement() const { return renderType != RenderKind::Cutout && renderType != RenderKind::Water; }
  bool IsOpaqueCube() const { return renderType == RenderKind::Opaque || renderType == RenderKind::Custom; }
};

// The built-in type table, in registry order.
const std::vector<VoxelDefinition>& DefaultVoxelDefinitions();
// The tiles each row of that table names, in the same order: tile set n of
// FaceTile is element n - 1.
std::span<const TileSet> DefaultTileSets();

// The world's registry. Index 0 is "no type"; registered definitions keep their
// index for the life of the registry. A definition object may belong to several
// registries (a model loaded once, placed in two test worlds).
class VoxelDefinitions {
 public:
  VoxelDefinitions();
  // Registers the built-in table.
  static VoxelDefinitions WithDefaults();

  // Adds a definition unless the same object or a type of the same name is known;
  // returns its index either way (the index of the known type on a name clash).
  // Only definitions the registry owns are looked up by address; any other
  // definition resolves by its name.
  std::uint16_t Add(std::shared_ptr<VoxelDefinition> definition);
  bool Contains(const VoxelDefinition* definition) const { return Find(definition).has_value(); }
  // 0 for nullptr; registers a copy of an unknown definition.
  std::uint16_t IndexOf(const VoxelDefinition* definition);
  std::optional<std::uint16_t> Find(const VoxelDefinition* definition) const;
  const VoxelDefinition* Get(std::uint16_t index) const { return index < list_.size() ? list_[index].get() : nullptr; }
  VoxelDefinition* Get(std::uint16_t index) { return index < list_.size() ? list_[index].get() : nullptr; }
  VoxelDefinition* Find(std::string_view name) const;
  std::shared_ptr<VoxelDefinition> Shared(std::uint16_t index) const {
    return index < list_.size() ? list_[index] : nullptr;
  }
  std::uint16_t FindIndex(std::string_view name) const;  // 0 when unknown
  std::size_t Count() const { return list_.size(); }     // including the empty slot 0
  // Changes with every registration and differs between registries (a copy
  // shares it until either changes): what is worked out from the types (the
  // meshers' tables, the chunks' face masks) is worked out again when it
  // changes.
  std::uint64_t revision() const { return revision_; }

 private:
  std::vector<std::shared_ptr<VoxelDefinition>> list_;
  std::unordered_map<const VoxelDefinition*, std::uint16_t> by_pointer_;
  std::unordered_map<std::string, std::uint16_t> by_name_;
  std::uint64_t revision_;
};

}  // namespace voxel
