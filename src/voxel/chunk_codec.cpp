#include "voxel/chunk_codec.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace voxel {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'C', 'K'};
constexpr std::size_t kHeader = 5;
constexpr int kZstdLevel = 3;
// Flags that describe content; the rest (rendered, queued) are run-time state.
constexpr std::uint8_t kKeptFlags = static_cast<std::uint8_t>(ChunkFlags::Modified | ChunkFlags::WithoutTrees |
                                                              ChunkFlags::AboveSurface | ChunkFlags::Populated);

class Writer {
 public:
  void U8(std::uint8_t v) { out.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  std::vector<std::uint8_t> out;
};

class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  std::uint8_t U8() {
    Need(1);
    return p_[i_++];
  }
  std::uint16_t U16() {
    std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | U8() << 8);
  }
  std::uint32_t U32() {
    std::uint32_t lo = U16();
    return lo | std::uint32_t(U16()) << 16;
  }
  std::string Bytes(std::size_t n) {
    Need(n);
    std::string s(reinterpret_cast<const char*>(p_ + i_), n);
    i_ += n;
    return s;
  }
  bool AtEnd() const { return i_ == n_; }

 private:
  void Need(std::size_t k) const {
    if (n_ - i_ < k) throw ChunkDecodeError("data ends early");
  }
  const std::uint8_t* p_;
  std::size_t n_, i_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeChunk(const Chunk& chunk, const VoxelDefinitions& types) {
  std::unordered_map<std::uint16_t, std::uint16_t> palette_of;  // registry index -> palette index
  std::vector<std::uint16_t> palette;
  // Type names in the order cells first use them, as the format has them.
  const std::vector<VoxelLook>& looks = chunk.looks();
  std::vector<std::uint16_t> typeOfLook(looks.size(), 0xFFFF);  // each look's saved type, once known
  for (int i = 0; i < kChunkVoxels; ++i) {
    const std::uint16_t k = chunk.LookIndex(i);
    if (typeOfLook[k] != 0xFFFF) continue;
    const std::uint16_t t = looks[k].typeIndex;
    if (t && !palette_of.count(t)) {
      palette.push_back(t);
      palette_of[t] = static_cast<std::uint16_t>(palette.size());
    }
    typeOfLook[k] = t ? palette_of[t] : 0;
  }
  Writer w;
  w.U8(chunk.flagBits() & kKeptFlags);
  w.U16(static_cast<std::uint16_t>(palette.size()));
  for (std::uint16_t index : palette) {
    const VoxelDefinition* def = types.Get(index);
    std::string name = def ? def->name : std::string();
    if (name.size() > 255) name.resize(255);
    w.U8(static_cast<std::uint8_t>(name.size()));
    for (char c : name) w.U8(static_cast<std::uint8_t>(c));
  }
  auto look = [&](int i) -> const VoxelLook& { return looks[chunk.LookIndex(i)]; };
  for (int i = 0; i < kChunkVoxels; ++i) w.U16(typeOfLook[chunk.LookIndex(i)]);
  for (int i = 0; i < kChunkVoxels; ++i) w.U8(look(i).hasContent);
  for (int i = 0; i < kChunkVoxels; ++i) w.U8(look(i).flags);
  for (int i = 0; i < kChunkVoxels; ++i) w.U8(look(i).opaque);
  for (int i = 0; i < kChunkVoxels; ++i) w.U32(look(i).color.Packed());
  w.U16(static_cast<std::uint16_t>(chunk.torches().size()));
  const Cell origin = chunk.origin();
  for (const TorchInstance& t : chunk.torches()) {
    const glm::ivec3 local = t.cell - origin;
    w.U16(static_cast<std::uint16_t>(VoxelIndex(local)));
    int face = 0;
    while (face < 5 && kFaceNormals[face] != t.normal) ++face;
    w.U8(static_cast<std::uint8_t>(face));
  }

  std::vector<std::uint8_t> blob(kHeader + ZSTD_compressBound(w.out.size()));
  std::memcpy(blob.data(), kMagic, 4);
  blob[4] = kChunkFormatVersion;
  const std::size_t n = ZSTD_compress(blob.data() + kHeader, blob.size() - kHeader, w.out.data(), w.out.size(), kZstdLevel);
  if (ZSTD_isError(n)) throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(n));
  blob.resize(kHeader + n);
  return blob;
}

DecodedChunk DecodeChunk(const std::uint8_t* data, std::size_t size, const VoxelDefinitions& types) {
  if (size < kHeader || std::memcmp(data, kMagic, 4) != 0) throw ChunkDecodeError("not a chunk record");
  if (data[4] != kChunkFormatVersion)
    throw ChunkDecodeError("format version " + std::to_string(data[4]) + " is not " +
                           std::to_string(kChunkFormatVersion));
  const unsigned long long expected = ZSTD_getFrameContentSize(data + kHeader, size - kHeader);
  // The payload is at most a full palette plus the voxel columns; anything
  // larger is damage, and must not make us allocate it.
  constexpr unsigned long long kMaxPayload = 1 + 2 + 0xFFFF * 256ull + kChunkVoxels * 9ull + 2 + 0xFFFF * 3ull;
  if (expected == ZSTD_CONTENTSIZE_ERROR || expected == ZSTD_CONTENTSIZE_UNKNOWN || expected > kMaxPayload)
    throw ChunkDecodeError("compressed data is damaged");
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(expected));
  const std::size_t n = ZSTD_decompress(raw.data(), raw.size(), data + kHeader, size - kHeader);
  if (ZSTD_isError(n) || n != raw.size()) throw ChunkDecodeError("compressed data is damaged");

  Reader r(raw.data(), raw.size());
  DecodedChunk out;
  out.flags = r.U8() & kKeptFlags;
  const std::uint16_t count = r.U16();
  std::vector<std::uint16_t> palette(count + 1u, 0);
  for (std::uint16_t i = 1; i <= count; ++i) {
    std::string name = r.Bytes(r.U8());
    palette[i] = types.FindIndex(name);
    if (!palette[i]) throw ChunkDecodeError("unknown voxel type '" + name + "'");
  }
  out.voxels.resize(kChunkVoxels);
  for (Voxel& v : out.voxels) {
    const std::uint16_t p = r.U16();
    if (p > count) throw ChunkDecodeError("voxel type " + std::to_string(p) + " is not in the palette");
    v.typeIndex = palette[p];
  }
  for (Voxel& v : out.voxels) {
    v.hasContent = r.U8();
    if (v.hasContent > static_cast<std::uint8_t>(VoxelContent::Hole))
      throw ChunkDecodeError("content marker " + std::to_string(v.hasContent) + " is not 0, 1 or 2");
  }
  for (Voxel& v : out.voxels) v.flags = r.U8();
  for (Voxel& v : out.voxels) {
    v.opaque = r.U8();
    if (v.opaque > 15) throw ChunkDecodeError("opacity " + std::to_string(v.opaque) + " is above 15");
  }
  for (Voxel& v : out.voxels) v.color = Color32::FromPacked(r.U32());
  const std::uint16_t torches = r.U16();
  for (std::uint16_t i = 0; i < torches; ++i) {
    const std::uint16_t index = r.U16();
    const std::uint8_t face = r.U8();
    if (index >= kChunkVoxels || face > 5) throw ChunkDecodeError("a torch lies outside the chunk");
    out.torches.push_back({LocalOfIndex(index), kFaceNormals[face]});
  }
  if (!r.AtEnd()) throw ChunkDecodeError("unexpected data after the chunk");
  return out;
}

void ApplyDecoded(const DecodedChunk& decoded, Chunk& chunk) {
  chunk.SetVoxels(decoded.voxels.data());
  for (auto f : {ChunkFlags::Modified, ChunkFlags::WithoutTrees, ChunkFlags::AboveSurface})
    chunk.Set(f, (decoded.flags & static_cast<std::uint8_t>(f)) != 0);
  chunk.Set(ChunkFlags::Populated);
  chunk.torches().clear();
  for (const TorchInstance& t : decoded.torches) chunk.torches().push_back({t.cell + chunk.origin(), t.normal});
}

}  // namespace voxel
