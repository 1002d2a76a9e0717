#pragma once
// A chunk: 16 x 16 x 16 voxels and the state the world keeps about them.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "voxel/color32.h"
#include "voxel/grid.h"

namespace engine {
class GameObject;
}

namespace voxel {

struct ChunkMesh;

// What a cell holds, beyond its type.
enum class VoxelContent : std::uint8_t {
  Empty = 0,
  Solid = 1,
  Hole = 2,  // emptied on purpose: terrain generation leaves it empty
};

struct Voxel {
  std::uint16_t typeIndex = 0;  // the world's voxel-definition registry; 0 = none
  std::uint8_t hasContent = 0;  // a VoxelContent value
  std::uint8_t flags = 0;       // upper four bits: texture rotation in quarter turns
  std::uint8_t opaque = 0;      // 0..15, from the type when set
  std::uint8_t light = 0;       // sunlight reaching the cell, 0..15
  std::uint8_t torchLight = 0;  // torch light reaching the cell, 0..15
  Color32 color;
  std::uint8_t reserved = 0;  // keeps the record free of padding (saved, compared bytewise)

  bool IsEmpty() const { return hasContent != static_cast<std::uint8_t>(VoxelContent::Solid); }
  int rotation() const { return flags >> 4; }
  void SetRotation(int quarterTurns) { flags = static_cast<std::uint8_t>((flags & 0x0F) | ((quarterTurns & 0x0F) << 4)); }
};
static_assert(sizeof(Voxel) == 12);

enum class ChunkFlags : std::uint8_t {
  None = 0,
  Modified = 1 << 0,       // differs from generated terrain: saved
  WithoutTrees = 1 << 1,   // terrain generation places no trees in it
  AboveSurface = 1 << 2,   // entirely above the terrain surface
  Populated = 1 << 3,      // its terrain has been generated
  Rendered = 1 << 4,       // has a current mesh
  InQueue = 1 << 5,        // queued for lighting and meshing this frame
  NeedsEvaluation = 1 << 6,
  Lit = 1 << 7,            // its light has been worked out (its neighbours may read it)
};
constexpr ChunkFlags operator|(ChunkFlags a, ChunkFlags b) {
  return static_cast<ChunkFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// A torch fixed to the face of a block: it stands in `cell` and leans on the
// block at cell - normal.
struct TorchInstance {
  Cell cell;
  glm::ivec3 normal{0, 1, 0};
};

class Chunk {
 public:
  explicit Chunk(ChunkCoord coord) : coord_(coord) {}

  ChunkCoord coord() const { return coord_; }
  // World position: the centre of the chunk's box.
  glm::vec3 position() const { return ChunkCenter(coord_); }
  Cell origin() const { return ChunkOrigin(coord_); }

  Voxel& voxel(int index) { return voxels_[static_cast<std::size_t>(index)]; }
  const Voxel& voxel(int index) const { return voxels_[static_cast<std::size_t>(index)]; }
  std::array<Voxel, kChunkVoxels>& voxels() { return voxels_; }
  const std::array<Voxel, kChunkVoxels>& voxels() const { return voxels_; }

  bool Has(ChunkFlags f) const { return (flags_ & static_cast<std::uint8_t>(f)) != 0; }
  void Set(ChunkFlags f, bool on = true) {
    if (on)
      flags_ |= static_cast<std::uint8_t>(f);
    else
      flags_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(f));
  }
  std::uint8_t flagBits() const { return flags_; }

  bool isModified() const { return Has(ChunkFlags::Modified); }
  bool isAboveSurface() const { return Has(ChunkFlags::AboveSurface); }
  bool isPopulated() const { return Has(ChunkFlags::Populated); }
  bool isRendered() const { return Has(ChunkFlags::Rendered); }
  bool isInQueue() const { return Has(ChunkFlags::InQueue); }
  bool isLit() const { return Has(ChunkFlags::Lit); }

  std::vector<TorchInstance>& torches() { return torches_; }
  const std::vector<TorchInstance>& torches() const { return torches_; }

  // Bumped by every change the save must see; compared with what was written.
  std::uint64_t revision() const { return revision_; }
  void SetRevision(std::uint64_t r) { revision_ = r; }
  std::uint64_t savedRevision() const { return saved_revision_; }
  void SetSavedRevision(std::uint64_t r) { saved_revision_ = r; }
  bool NeedsSave() const { return isModified() && revision_ != saved_revision_; }
  // The revision last written to the save, committed or not (see ChunkStore).
  std::uint64_t writtenRevision = 0;

  // The chunk's latest mesh, replaced on each refresh; meshRevision counts them.
  std::shared_ptr<const ChunkMesh> mesh;
  std::uint64_t meshRevision = 0;
  // Bumped by each lighting run of the chunk.
  std::uint64_t lightRevision = 0;
  engine::Ref<engine::GameObject> gameObject;  // the scene object drawing it, if any

  int CountSolid() const;

 private:
  ChunkCoord coord_;
  std::array<Voxel, kChunkVoxels> voxels_{};
  std::vector<TorchInstance> torches_;
  std::uint8_t flags_ = 0;
  std::uint64_t revision_ = 0;
  std::uint64_t saved_revision_ = 0;
};

}  // namespace voxel
