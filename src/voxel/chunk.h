#pragma once
// A chunk: 16 x 16 x 16 voxels and the state the world keeps about them.
#include <algorithm>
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

// A cell as the world reads and writes it. Chunks do not store it like this
// (see Chunk): a copy is handed out and written back whole.
struct Voxel {
  std::uint16_t typeIndex = 0;  // the world's voxel-definition registry; 0 = none
  std::uint8_t hasContent = 0;  // a VoxelContent value
  std::uint8_t flags = 0;       // upper four bits: texture rotation in quarter turns
  std::uint8_t opaque = 0;      // 0..15, from the type when set
  std::uint8_t light = 0;       // sunlight reaching the cell, 0..15
  std::uint8_t torchLight = 0;  // torch light reaching the cell, 0..15
  Color32 color;
  std::uint8_t reserved = 0;  // keeps the record free of padding; chunks do not keep it

  bool IsEmpty() const { return hasContent != static_cast<std::uint8_t>(VoxelContent::Solid); }
  int rotation() const { return flags >> 4; }
  void SetRotation(int quarterTurns) {
    flags = static_cast<std::uint8_t>((flags & 0x0F) | ((quarterTurns & 0x0F) << 4));
  }
  friend bool operator==(const Voxel&, const Voxel&) = default;
};
static_assert(sizeof(Voxel) == 12);

// What a cell holds but its light: one entry of a chunk's palette.
struct VoxelLook {
  std::uint16_t typeIndex = 0;
  std::uint8_t hasContent = 0;
  std::uint8_t flags = 0;
  std::uint8_t opaque = 0;
  Color32 color;
  friend bool operator==(const VoxelLook&, const VoxelLook&) = default;
};

enum class ChunkFlags : std::uint8_t {
  None = 0,
  Modified = 1 << 0,      // differs from generated terrain: saved
  WithoutTrees = 1 << 1,  // terrain generation places no trees in it
  AboveSurface = 1 << 2,  // entirely above the terrain surface
  Populated = 1 << 3,     // its terrain has been generated
  Rendered = 1 << 4,      // has a current mesh
  InQueue = 1 << 5,       // queued for lighting and meshing this frame
  NeedsEvaluation = 1 << 6,
  Lit = 1 << 7,  // its light has been worked out (its neighbours may read it)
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

// A chunk's six faces as the meshing of the chunks around it reads them: the
// 16 x 16 cells of each face as bits, a set of rows for each cell class that
// hides or shows faces. Face f is kFaceNormals[f]'s (+x -x +y -y +z -z) and
// lies across axis a = f / 2; its row r holds the face's cells at r along
// axis (a + 2) % 3, bit i the one at i along axis (a + 1) % 3.
struct ChunkFaceMasks {
  enum Class : int { kOpaque, kTransparent, kWater, kClasses };
  std::uint16_t rows[6][kClasses][kChunkSize] = {};
  // What they were made from: the chunk's face revision and the registry
  // that classed its looks (see Chunk::FaceMasks).
  std::uint32_t revision = 0;
  std::uint64_t typesKey = 0;
};

// kChunkVoxels values on the heap, or none; copied deep, so that a chunk's
// copy owns its cells.
template <class T>
class CellArray {
 public:
  CellArray() = default;
  CellArray(const CellArray& o) { *this = o; }
  CellArray(CellArray&&) noexcept = default;
  CellArray& operator=(const CellArray& o) {
    if (this != &o) {
      if (!o.p_) {
        p_.reset();
      } else {
        if (!p_) p_ = std::make_unique<T[]>(kChunkVoxels);
        std::copy(o.p_.get(), o.p_.get() + kChunkVoxels, p_.get());
      }
    }
    return *this;
  }
  CellArray& operator=(CellArray&&) noexcept = default;

  explicit operator bool() const { return p_ != nullptr; }
  T* get() const { return p_.get(); }
  T& operator[](std::size_t i) const { return p_[i]; }
  void reset() { p_.reset(); }
  // Makes the array (zeroed) when there is none.
  void Make() {
    if (!p_) p_ = std::make_unique<T[]>(kChunkVoxels);
  }

 private:
  std::unique_ptr<T[]> p_;
};

// A chunk keeps its cells compact: each cell is a two-byte index into the
// chunk's palette of looks (type, content marker, flags, opacity, colour: a
// terrain chunk has a handful, a house's colours and rotations a few hundred
// at most), and its light in one byte (sunlight in the high four bits, torch
// light in the low). A chunk whose cells all share one look, or one light,
// keeps that one value and no per-cell array: open sky and buried rock, most
// of a world, cost a few dozen bytes.
// Cells are read as copies (voxel) and written whole (SetVoxel); the mesher
// and the lighting may read the palette indices and light bytes directly.
class Chunk {
 public:
  explicit Chunk(ChunkCoord coord) : coord_(coord) {}

  ChunkCoord coord() const { return coord_; }
  // World position: the centre of the chunk's box.
  glm::vec3 position() const { return ChunkCenter(coord_); }
  Cell origin() const { return ChunkOrigin(coord_); }

  // A copy of the cell, light included; const so that a change made to the
  // copy by mistake does not compile (write it back with SetVoxel).
  const Voxel voxel(int index) const {
    const VoxelLook& l = palette_[LookIndex(index)];
    const std::uint8_t lit = LightByte(index);
    Voxel v;
    v.typeIndex = l.typeIndex;
    v.hasContent = l.hasContent;
    v.flags = l.flags;
    v.opaque = l.opaque;
    v.light = static_cast<std::uint8_t>(lit >> 4);
    v.torchLight = static_cast<std::uint8_t>(lit & 0x0F);
    v.color = l.color;
    return v;
  }
  // Stores every field of v (light too; reserved is not kept).
  void SetVoxel(int index, const Voxel& v);
  // Changes a cell through a copy: edit(Voxel&), then the copy is stored.
  template <class Edit>
  void EditVoxel(int index, Edit edit) {
    Voxel v = voxel(index);
    edit(v);
    SetVoxel(index, v);
  }
  // Every cell set to v, kept as the one value.
  void Fill(const Voxel& v);
  // Every cell's look at once: the palette and kChunkVoxels indices into it;
  // light stays. Stored compacted.
  void SetLooks(std::vector<VoxelLook> looks, const std::uint16_t* indices);
  // Every cell at once from kChunkVoxels voxels, stored compacted.
  void SetVoxels(const Voxel* all);

  // The palette index of a cell's look; looks() holds them.
  std::uint16_t LookIndex(int index) const { return cells_ ? cells_[static_cast<std::size_t>(index)] : 0; }
  const std::vector<VoxelLook>& looks() const { return palette_; }
  // The cells' palette indices, or nullptr when every cell has look 0.
  const std::uint16_t* lookIndices() const { return cells_.get(); }
  // A cell's light byte: sunlight << 4 | torch light.
  std::uint8_t LightByte(int index) const { return light_ ? light_[static_cast<std::size_t>(index)] : uniform_light_; }
  // The cells' light bytes, or nullptr when every cell has LightByte(0).
  const std::uint8_t* lightBytes() const { return light_.get(); }
  void SetLight(int index, int sun, int torch);
  // Both lights of every cell at once, kChunkVoxels of each (0..15).
  void SetLights(const std::uint8_t* sun, const std::uint8_t* torch);

  // Frees the per-cell arrays when every cell shares one look or one light,
  // and drops looks no cell uses any more. Generation and loading call it.
  void Compact();
  // Bytes this chunk's cells take, the chunk object and its face masks included.
  std::size_t StorageBytes() const;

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
  engine::Ref<engine::GameObject> gameObject;  // its scene object at its origin, if any (`mesh` is what is drawn)

  int CountSolid() const;

  // The chunk across face f (kFaceNormals' order), or null when there is none
  // in its map; the map keeps these.
  Chunk* faceNeighbour(int face) const { return neighbours_.at[face]; }
  void SetFaceNeighbour(int face, Chunk* chunk) { neighbours_.at[face] = chunk; }

  // Bumped by every change of a look on one of the chunk's faces (a cell
  // inside changes none of them).
  std::uint32_t faceRevision() const { return face_revision_; }
  // The chunk's face masks when they were made at its face revision for the
  // registry of `typesKey`, else null. A chunk of one look keeps none: its
  // faces are all of that look.
  const ChunkFaceMasks* FaceMasks(std::uint64_t typesKey) const {
    const ChunkFaceMasks* m = face_masks_.kept.get();
    return m && m->revision == face_revision_ && m->typesKey == typesKey ? m : nullptr;
  }
  // Where the masks are kept, to make them again: derived from the cells,
  // so const (the meshing of a neighbour that reads them first makes them).
  ChunkFaceMasks& KeepFaceMasks(std::uint64_t typesKey) const {
    std::unique_ptr<ChunkFaceMasks>& m = face_masks_.kept;
    if (!m) m = std::make_unique<ChunkFaceMasks>();
    m->revision = face_revision_;
    m->typesKey = typesKey;
    return *m;
  }

 private:
  std::uint16_t AddLook(const VoxelLook& look);
  std::uint16_t FindOrAddLook(const VoxelLook& look);

  ChunkCoord coord_;
  std::vector<VoxelLook> palette_{VoxelLook{}};  // never empty; look 0 is the one of a uniform chunk
  CellArray<std::uint16_t> cells_;               // palette indices, or none
  CellArray<std::uint8_t> light_;                // light bytes, or none
  std::uint8_t uniform_light_ = 0;               // every cell's light byte when light_ is none
  std::uint16_t last_look_ = 0;                  // the look AddLook found last: runs of cells share one
  std::uint16_t compact_at_ = 256;               // the palette's length that has it compacted
  std::vector<TorchInstance> torches_;
  // Neither goes with a copy of the chunk's cells: a copy is linked to no
  // chunk, and a chunk given other cells keeps its links and drops its masks.
  struct Links {
    Chunk* at[6] = {};
    Links() = default;
    Links(const Links&) {}
    Links& operator=(const Links&) { return *this; }
  } neighbours_;
  struct Masks {
    mutable std::unique_ptr<ChunkFaceMasks> kept;
    Masks() = default;
    Masks(const Masks&) {}
    Masks& operator=(const Masks&) {
      kept.reset();
      return *this;
    }
  } face_masks_;
  std::uint32_t face_revision_ = 0;
  std::uint8_t flags_ = 0;
  std::uint64_t revision_ = 0;
  std::uint64_t saved_revision_ = 0;
};

}  // namespace voxel
