/*
 * Turns a chunk into a compact byte record and back. EncodeChunk writes a little-endian payload of
 * flags, type names, one column per saved voxel field and the torches, then packs it with PackLz
 * or zstd behind a short header. DecodeChunk reverses this into a separate DecodedChunk, so a
 * record that throws leaves the target chunk untouched; ApplyDecoded then copies the result in.
 * Types are saved by name and looked up again on reading, so registry indices may differ between
 * the two. Light is not written, and cells come back with light 0.
 */
#include "voxel/chunk_codec.h"

#ifdef TOMBECK_ZSTD
#include <zstd.h>
#endif

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace voxel {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'C', 'K'};
constexpr std::size_t kHeader = 5;
#ifdef TOMBECK_ZSTD
constexpr int kZstdLevel = 3;
#endif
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
    // The low byte is read in its own statement because the order of two U8 calls within one
    // expression is not fixed. Bytes 0x34, 0x12 give 0x1234.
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
    // i_ never passes n_, so this subtraction cannot wrap, whereas i_ + k could for a huge k.
    if (n_ - i_ < k) throw ChunkDecodeError("data ends early");
  }
  const std::uint8_t* p_;
  std::size_t n_, i_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeChunk(const Chunk& chunk, const VoxelDefinitions& types, ChunkBlobFormat format) {
  std::unordered_map<std::uint16_t, std::uint16_t> palette_of;  // registry index -> palette index
  std::vector<std::uint16_t> palette;
  // Type names in the order cells first use them, as the format has them.
  const std::vector<VoxelLook>& looks = chunk.looks();
  // 0xFFFF can mark an unseen look because a chunk saves at most kChunkVoxels types, so no saved
  // number reaches it.
  std::vector<std::uint16_t> typeOfLook(looks.size(), 0xFFFF);  // each look's saved type, once known
  for (int i = 0; i < kChunkVoxels; ++i) {
    const std::uint16_t k = chunk.LookIndex(i);
    if (typeOfLook[k] != 0xFFFF) continue;
    const std::uint16_t t = looks[k].typeIndex;
    if (t && !palette_of.count(t)) {
      palette.push_back(t);
      // Saved numbers start at 1 because 0 means no type: cells of types 7, 3, 7 give the palette
      // 7, 3 and the column 1, 2, 1.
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
    // Saved relative to the chunk; ApplyDecoded adds the origin back.
    const glm::ivec3 local = t.cell - origin;
    w.U16(static_cast<std::uint16_t>(VoxelIndex(local)));
    int face = 0;
    while (face < 5 && kFaceNormals[face] != t.normal) ++face;
    w.U8(static_cast<std::uint8_t>(face));
  }

  std::vector<std::uint8_t> blob(kMagic, kMagic + 4);
  blob.push_back(static_cast<std::uint8_t>(format));
  if (format == ChunkBlobFormat::Lz) {
    // The payload's size first: the reader allocates no more than that.
    const auto n = static_cast<std::uint32_t>(w.out.size());
    for (int k = 0; k < 4; ++k) blob.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
    const auto packed = PackLz(w.out.data(), w.out.size());
    blob.insert(blob.end(), packed.begin(), packed.end());
    return blob;
  }
#ifdef TOMBECK_ZSTD
  // Room for the largest result zstd can produce, cut down to the n bytes used afterwards.
  blob.resize(kHeader + ZSTD_compressBound(w.out.size()));
  const std::size_t n =
      ZSTD_compress(blob.data() + kHeader, blob.size() - kHeader, w.out.data(), w.out.size(), kZstdLevel);
  if (ZSTD_isError(n)) throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(n));
  blob.resize(kHeader + n);
  return blob;
#else
  throw std::invalid_argument("chunk codec: this build has no zstd; write LZ rows");
#endif
}

std::vector<std::uint8_t> EncodeChunk(const Chunk& chunk, const VoxelDefinitions& types) {
  return EncodeChunk(chunk, types, DefaultChunkFormat());
}

bool ChunkZstdAvailable() {
#ifdef TOMBECK_ZSTD
  return true;
#else
  return false;
#endif
}

// A build without zstd writes LZ, which both kinds of build can read; its DecodeChunk refuses zstd
// records.
ChunkBlobFormat DefaultChunkFormat() { return ChunkZstdAvailable() ? ChunkBlobFormat::Zstd : ChunkBlobFormat::Lz; }

// LZ packing, kept small enough to write twice (C++ here, nothing else
// needed in the browser): a control byte c, then either c + 1 literal bytes
// (c < 128), or a copy from a two-byte distance back in the output (1 to
// 65535; a copy may overlap what it writes) of c - 124 bytes (4 to 130), or,
// for c = 255, of 131 plus a two-byte count after the distance. The
// payload's columns are long runs and its colours repeat with the terrain's
// pattern, which back-references catch.
std::vector<std::uint8_t> PackLz(const std::uint8_t* data, std::size_t size) {
  // Ten equal bytes pack into five: a literal run of one byte (control 0), then at i = 1 a copy of
  // nine with control 133 (9 + 124) and distance bytes 1, 0.
  constexpr std::size_t kMinMatch = 4, kShortMatch = 130, kMaxMatch = 131 + 65535, kMaxDistance = 65535;
  constexpr int kHashBits = 14;
  std::vector<std::uint8_t> out;
  out.reserve(size / 4 + 16);
  std::vector<std::uint32_t> last(std::size_t{1} << kHashBits, UINT32_MAX);  // newest position per hash
  auto hash = [&](std::size_t i) {
    std::uint32_t v;
    std::memcpy(&v, data + i, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  std::size_t i = 0, literal = 0;  // literal: start of the pending literal bytes
  auto flush = [&](std::size_t end) {
    while (literal < end) {
      // 300 pending bytes become runs of 128, 128 and 44, with control bytes 127, 127 and 43.
      const std::size_t n = std::min<std::size_t>(128, end - literal);
      out.push_back(static_cast<std::uint8_t>(n - 1));
      out.insert(out.end(), data + literal, data + literal + n);
      literal += n;
    }
  };
  // hash reads four bytes, so it must not run nearer the end than that; what is left over goes out
  // as literals in the last flush.
  while (i + kMinMatch <= size) {
    const std::uint32_t h = hash(i);
    // Read before the slot takes i, or each position would find itself at distance 0.
    const std::uint32_t candidate = last[h];
    last[h] = static_cast<std::uint32_t>(i);
    std::size_t length = 0;
    // Different bytes can share a hash, so the match is proved byte by byte. It may run on past i,
    // which makes an overlapping copy.
    if (candidate != UINT32_MAX && i - candidate <= kMaxDistance)
      while (length < kMaxMatch && i + length < size && data[candidate + length] == data[i + length]) ++length;
    if (length < kMinMatch) {
      ++i;
      continue;
    }
    // Pending literals go first: the reader rebuilds its output in order, and the copy may reach
    // back into them.
    flush(i);
    const std::size_t distance = i - candidate;
    // Lengths 4 to 130 become control bytes 128 to 254. A length of 131 is written as 255 with a
    // count of 0.
    out.push_back(static_cast<std::uint8_t>(length <= kShortMatch ? length + 124 : 255));
    out.push_back(static_cast<std::uint8_t>(distance));
    out.push_back(static_cast<std::uint8_t>(distance >> 8));
    if (length > kShortMatch) {
      out.push_back(static_cast<std::uint8_t>(length - 131));
      out.push_back(static_cast<std::uint8_t>((length - 131) >> 8));
    }
    // Positions inside the copy are recorded too, so that later matches can start there; k starts
    // at 1 because i is already in the table.
    for (std::size_t k = 1; k < length && i + k + kMinMatch <= size; ++k)
      last[hash(i + k)] = static_cast<std::uint32_t>(i + k);
    i += length;
    literal = i;
  }
  flush(size);
  return out;
}

std::vector<std::uint8_t> UnpackLz(const std::uint8_t* data, std::size_t size, std::size_t expected) {
  std::vector<std::uint8_t> out(expected);
  std::uint8_t* o = out.data();
  std::size_t i = 0, at = 0;  // at: bytes written
  while (i < size) {
    const std::uint8_t c = data[i++];
    if (c < 128) {
      const std::size_t n = c + 1u;
      // at never exceeds expected, so the subtraction cannot wrap. This check bounds the write and
      // the next one the read, so both must precede the memcpy.
      if (n > expected - at) throw ChunkDecodeError("packed data is damaged (longer than its stated size)");
      if (size - i < n) throw ChunkDecodeError("packed data is damaged (ends inside a literal run)");
      std::memcpy(o + at, data + i, n);
      i += n;
      at += n;
      continue;
    }
    const std::size_t field = c == 255 ? 4 : 2;
    if (size - i < field) throw ChunkDecodeError("packed data is damaged (ends inside a copy)");
    const std::size_t distance = data[i] | std::size_t{data[i + 1]} << 8;
    const std::size_t n = c == 255 ? 131 + (data[i + 2] | std::size_t{data[i + 3]} << 8) : c - 124u;
    i += field;
    if (n > expected - at) throw ChunkDecodeError("packed data is damaged (longer than its stated size)");
    // The distance counts back from at and must land on bytes already written; zero would name the
    // byte about to be written.
    if (distance == 0 || distance > at)
      throw ChunkDecodeError("packed data is damaged (a copy reaches before the start)");
    if (distance >= n) {
      std::memcpy(o + at, o + at - distance, n);
    } else {
      // A byte written here may be the source of a later one, which memcpy does not allow:
      // distance 1 with n 9 repeats the last byte nine times.
      for (std::size_t k = 0; k < n; ++k) o[at + k] = o[at + k - distance];  // overlapping: a repeat
    }
    at += n;
  }
  // out was zero-filled at full size, so without this a short stream would pass as data ending in
  // zeros.
  if (at != expected) throw ChunkDecodeError("packed data is damaged (shorter than its stated size)");
  return out;
}

DecodedChunk DecodeChunk(const std::uint8_t* data, std::size_t size, const VoxelDefinitions& types) {
  // The size test comes first because memcmp and the format byte at data[4] need those bytes to
  // exist.
  if (size < kHeader || std::memcmp(data, kMagic, 4) != 0) throw ChunkDecodeError("not a chunk record");
  // The payload is at most a full palette plus the voxel columns; anything
  // larger is damage, and must not make us allocate it.
  constexpr unsigned long long kMaxPayload = 1 + 2 + 0xFFFF * 256ull + kChunkVoxels * 9ull + 2 + 0xFFFF * 3ull;
  std::vector<std::uint8_t> raw;
  if (data[4] == static_cast<std::uint8_t>(ChunkBlobFormat::Lz)) {
    if (size < kHeader + 4) throw ChunkDecodeError("packed data is damaged (no size)");
    std::uint32_t expected = 0;
    for (int k = 0; k < 4; ++k) expected |= std::uint32_t(data[kHeader + k]) << (8 * k);
    if (expected > kMaxPayload) throw ChunkDecodeError("packed data is damaged (stated size too large)");
    raw = UnpackLz(data + kHeader + 4, size - kHeader - 4, expected);
  } else if (data[4] == static_cast<std::uint8_t>(ChunkBlobFormat::Zstd)) {
#ifdef TOMBECK_ZSTD
    // raw is sized before unpacking, so a frame that does not state its content size is refused.
    const unsigned long long expected = ZSTD_getFrameContentSize(data + kHeader, size - kHeader);
    if (expected == ZSTD_CONTENTSIZE_ERROR || expected == ZSTD_CONTENTSIZE_UNKNOWN || expected > kMaxPayload)
      throw ChunkDecodeError("compressed data is damaged");
    raw.resize(static_cast<std::size_t>(expected));
    const std::size_t n = ZSTD_decompress(raw.data(), raw.size(), data + kHeader, size - kHeader);
    if (ZSTD_isError(n) || n != raw.size()) throw ChunkDecodeError("compressed data is damaged");
#else
    throw ChunkDecodeError("a zstd row, which this build cannot read (the desktop build can)");
#endif
  } else {
    throw ChunkDecodeError("format version " + std::to_string(data[4]) + " is not 1 or 2");
  }

  Reader r(raw.data(), raw.size());
  DecodedChunk out;
  out.flags = r.U8() & kKeptFlags;
  const std::uint16_t count = r.U16();
  // Slot 0 stays 0, so that a saved type of 0 decodes to no type.
  std::vector<std::uint16_t> palette(count + 1u, 0);
  for (std::uint16_t i = 1; i <= count; ++i) {
    std::string name = r.Bytes(r.U8());
    palette[i] = types.FindIndex(name);
    // Index 0 means no type, so a name that yields it rejects the whole record instead of leaving
    // its cells typeless.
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
    // Both numbers select a position or a table entry on the next line, so they are bounded first.
    if (index >= kChunkVoxels || face > 5) throw ChunkDecodeError("a torch lies outside the chunk");
    out.torches.push_back({LocalOfIndex(index), kFaceNormals[face]});
  }
  // Leftover bytes mean that the record does not have the layout just read.
  if (!r.AtEnd()) throw ChunkDecodeError("unexpected data after the chunk");
  return out;
}

void ApplyDecoded(const DecodedChunk& decoded, Chunk& chunk) {
  // Reads kChunkVoxels voxels, so the vector must be full. Their light is 0, which resets the
  // chunk's light as well.
  chunk.SetVoxels(decoded.voxels.data());
  for (auto f : {ChunkFlags::Modified, ChunkFlags::WithoutTrees, ChunkFlags::AboveSurface})
    chunk.Set(f, (decoded.flags & static_cast<std::uint8_t>(f)) != 0);
  // Set whatever the record's own bit says: a chunk filled from a record counts as having its
  // terrain.
  chunk.Set(ChunkFlags::Populated);
  // Emptied first, so that applying a record to a chunk that already has torches does not add to
  // them.
  chunk.torches().clear();
  for (const TorchInstance& t : decoded.torches) chunk.torches().push_back({t.cell + chunk.origin(), t.normal});
}

}  // namespace voxel
