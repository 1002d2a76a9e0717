#include "voxel/chunk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace voxel {
namespace {

// Looks no cell uses any more pile up as cells are rewritten; the palette is
// compacted when it reaches twice the looks in use at the last compaction
// (at least kFewLooks), so compactions stay rare, the palette's search short
// and it never outgrows twice the cells (two-byte indices would hold more).
constexpr std::size_t kFewLooks = 256;

VoxelLook LookOf(const Voxel& v) { return {v.typeIndex, v.hasContent, v.flags, v.opaque, v.color}; }
struct LookHash {
  std::size_t operator()(const VoxelLook& l) const noexcept {
    const std::uint64_t a = std::uint64_t(l.typeIndex) | std::uint64_t(l.hasContent) << 16 |
                            std::uint64_t(l.flags) << 24 | std::uint64_t(l.opaque) << 32;
    const std::uint64_t h = (a ^ std::uint64_t(l.color.Packed()) << 24) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32);
  }
};

// Whether a cell lies on one of its chunk's faces (x, y or z at 0 or 15).
constexpr bool OnFace(int index) {
  const auto edge = [](int c) { return c == 0 || c == kChunkSize - 1; };
  return edge(index & 15) || edge((index >> 4) & 15) || edge(index >> 8);
}
static_assert(kChunkSize == 16 && OnFace(0) && OnFace(VoxelIndex(7, 15, 3)) && !OnFace(VoxelIndex(1, 14, 14)));

std::uint8_t LightOf(int sun, int torch) { return static_cast<std::uint8_t>((sun & 0x0F) << 4 | (torch & 0x0F)); }

}  // namespace

std::uint16_t Chunk::AddLook(const VoxelLook& look) {
  if (last_look_ < palette_.size() && palette_[last_look_] == look) return last_look_;
  last_look_ = FindOrAddLook(look);
  return last_look_;
}

std::uint16_t Chunk::FindOrAddLook(const VoxelLook& look) {
  const auto it = std::find(palette_.begin(), palette_.end(), look);
  if (it != palette_.end()) return static_cast<std::uint16_t>(it - palette_.begin());
  if (palette_.size() >= compact_at_) {
    Compact();
    if (const auto again = std::find(palette_.begin(), palette_.end(), look); again != palette_.end())
      return static_cast<std::uint16_t>(again - palette_.begin());
  }
  palette_.push_back(look);
  return static_cast<std::uint16_t>(palette_.size() - 1);
}

void Chunk::SetVoxel(int index, const Voxel& v) {
  const VoxelLook look = LookOf(v);
  if (cells_ || !(palette_[0] == look)) {
    const std::uint16_t k = AddLook(look);
    if (!cells_ && k != 0) cells_.Make();  // zeroed: look 0
    if (cells_) {
      std::uint16_t& cell = cells_[static_cast<std::size_t>(index)];
      if (cell != k && OnFace(index)) ++face_revision_;
      cell = k;
    }
  }
  SetLight(index, v.light, v.torchLight);
}

void Chunk::SetVoxels(const Voxel* all) {
  // A loaded house may bring hundreds of colours: looks found in a hash table
  // here (palette index + 1 per slot, 0 free; twice as many slots as cells,
  // so probes stay short), not by AddLook's search. Most cells look like the
  // one before; that is checked on the raw fields first.
  constexpr std::size_t kSlots = 2 * kChunkVoxels;
  std::vector<std::uint16_t> slots(kSlots, 0);
  palette_.clear();
  cells_.Make();
  std::array<std::uint8_t, kChunkVoxels> light;
  ++face_revision_;
  auto key = [](const Voxel& v) {
    // typeIndex, hasContent, flags, opaque: the first five bytes; then the colour.
    std::uint64_t head;
    std::memcpy(&head, &v, sizeof head);
    return std::pair<std::uint64_t, std::uint32_t>(head & 0xFF'FFFF'FFFFull, v.color.Packed());
  };
  static_assert(offsetof(Voxel, typeIndex) == 0 && offsetof(Voxel, hasContent) == 2 && offsetof(Voxel, flags) == 3 &&
                offsetof(Voxel, opaque) == 4);
  std::pair<std::uint64_t, std::uint32_t> previous{~0ull, 0};
  std::uint16_t k = 0;
  bool oneLight = true;
  for (int i = 0; i < kChunkVoxels; ++i) {
    const Voxel& v = all[i];
    if (const auto now = key(v); now != previous) {
      previous = now;
      const VoxelLook look = LookOf(v);
      std::size_t s = LookHash()(look) & (kSlots - 1);
      while (slots[s] && !(palette_[slots[s] - 1u] == look)) s = (s + 1) & (kSlots - 1);
      if (!slots[s]) {
        palette_.push_back(look);
        slots[s] = static_cast<std::uint16_t>(palette_.size());
      }
      k = static_cast<std::uint16_t>(slots[s] - 1u);
    }
    cells_[static_cast<std::size_t>(i)] = k;
    light[static_cast<std::size_t>(i)] = LightOf(v.light, v.torchLight);
    oneLight = oneLight && light[static_cast<std::size_t>(i)] == light[0];
  }
  last_look_ = 0;
  if (oneLight) {
    light_.reset();
    uniform_light_ = light[0];
  } else {
    light_.Make();
    std::memcpy(light_.get(), light.data(), kChunkVoxels);
  }
  // The palette holds only looks in use already.
  compact_at_ = static_cast<std::uint16_t>(std::max(kFewLooks, 2 * palette_.size()));
  if (palette_.size() == 1) cells_.reset();
}

void Chunk::SetLooks(std::vector<VoxelLook> looks, const std::uint16_t* indices) {
  palette_ = std::move(looks);
  ++face_revision_;
  cells_.Make();
  std::memcpy(cells_.get(), indices, kChunkVoxels * sizeof(std::uint16_t));
  last_look_ = 0;
  Compact();
}

void Chunk::Fill(const Voxel& v) {
  ++face_revision_;
  last_look_ = 0;
  compact_at_ = kFewLooks;
  palette_.assign(1, LookOf(v));
  cells_.reset();
  light_.reset();
  uniform_light_ = LightOf(v.light, v.torchLight);
}

void Chunk::SetLight(int index, int sun, int torch) {
  const std::uint8_t b = LightOf(sun, torch);
  if (!light_) {
    if (b == uniform_light_) return;
    light_.Make();
    std::memset(light_.get(), uniform_light_, kChunkVoxels);
  }
  light_[static_cast<std::size_t>(index)] = b;
}

void Chunk::SetLights(const std::uint8_t* sun, const std::uint8_t* torch) {
  const std::uint8_t first = LightOf(sun[0], torch[0]);
  bool uniform = true;
  for (int i = 0; i < kChunkVoxels && uniform; ++i) uniform = sun[i] == sun[0] && torch[i] == torch[0];
  if (uniform) {
    light_.reset();
    uniform_light_ = first;
    return;
  }
  light_.Make();
  for (int i = 0; i < kChunkVoxels; ++i) light_[static_cast<std::size_t>(i)] = LightOf(sun[i], torch[i]);
}

void Chunk::Compact() {
  if (light_ &&
      std::all_of(light_.get(), light_.get() + kChunkVoxels, [&](std::uint8_t b) { return b == light_[0]; })) {
    uniform_light_ = light_[0];
    light_.reset();
  }
  if (!cells_) {
    palette_.resize(1);
    last_look_ = 0;
    return;
  }
  // Renumber the looks in use, in the order cells first use them.
  std::vector<std::uint16_t> renumbered(palette_.size(), 0xFFFF);
  std::vector<VoxelLook> kept;
  for (int i = 0; i < kChunkVoxels; ++i) {
    std::uint16_t& k = cells_[static_cast<std::size_t>(i)];
    if (renumbered[k] == 0xFFFF) {
      renumbered[k] = static_cast<std::uint16_t>(kept.size());
      kept.push_back(palette_[k]);
    }
    k = renumbered[k];
  }
  palette_ = std::move(kept);
  compact_at_ = static_cast<std::uint16_t>(std::max(kFewLooks, 2 * palette_.size()));
  last_look_ = 0;
  if (palette_.size() == 1) cells_.reset();
}

std::size_t Chunk::StorageBytes() const {
  return sizeof(Chunk) + palette_.capacity() * sizeof(VoxelLook) + (cells_ ? kChunkVoxels * sizeof(std::uint16_t) : 0) +
         (light_ ? kChunkVoxels : 0) + torches_.capacity() * sizeof(TorchInstance) +
         (face_masks_.kept ? sizeof(ChunkFaceMasks) : 0);
}

int Chunk::CountSolid() const {
  std::vector<int> uses(palette_.size(), 0);
  if (!cells_)
    uses[0] = kChunkVoxels;
  else
    for (int i = 0; i < kChunkVoxels; ++i) ++uses[cells_[static_cast<std::size_t>(i)]];
  int n = 0;
  for (std::size_t k = 0; k < palette_.size(); ++k)
    n += palette_[k].hasContent == static_cast<std::uint8_t>(VoxelContent::Solid) ? uses[k] : 0;
  return n;
}

}  // namespace voxel
