#pragma once
// The saved form of a chunk: a small header (magic "TVCK", a format byte) and
// the packed payload: the chunk's kept flags, a palette of type names, the
// voxels column by column (types, content, flags, opacity, colours) and its
// torches. Types are saved by name, so a save survives changes to the order in
// which types are registered. Light is not saved; it is recomputed.
//
// The format byte says how the payload is packed, per blob:
//   1  a zstd frame (desktop saves; read only where zstd is linked in)
//   2  LZ packed, readable by every build (the browser writes these)
// The desktop may load rows of either kind from the same save.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "voxel/chunk.h"
#include "voxel/voxel_definition.h"

namespace voxel {

enum class ChunkBlobFormat : std::uint8_t { Zstd = 1, Lz = 2 };
// The zstd format's byte, which older code knew as the only version.
inline constexpr std::uint8_t kChunkFormatVersion = static_cast<std::uint8_t>(ChunkBlobFormat::Zstd);
// Whether this build can read and write zstd rows.
bool ChunkZstdAvailable();
// What this build writes: zstd where it has it, else LZ.
ChunkBlobFormat DefaultChunkFormat();

class ChunkDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fully decoded chunk, applied to the world only once decoding succeeded.
struct DecodedChunk {
  std::uint8_t flags = 0;              // ChunkFlags bits
  std::vector<Voxel> voxels;           // kChunkVoxels entries, light zero
  std::vector<TorchInstance> torches;  // cells relative to the chunk origin
};

std::vector<std::uint8_t> EncodeChunk(const Chunk& chunk, const VoxelDefinitions& types);
std::vector<std::uint8_t> EncodeChunk(const Chunk& chunk, const VoxelDefinitions& types, ChunkBlobFormat format);

// The payload packing of format 2 on its own (for the fuzz target and tests).
// UnpackLz throws ChunkDecodeError for damage, for output above
// `limit`, and unless the output is exactly `expected` bytes long.
std::vector<std::uint8_t> PackLz(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> UnpackLz(const std::uint8_t* data, std::size_t size, std::size_t expected);
// Throws ChunkDecodeError naming what is wrong; unknown type names are errors.
DecodedChunk DecodeChunk(const std::uint8_t* data, std::size_t size, const VoxelDefinitions& types);
// Copies a decoded chunk in: voxels, kept flags (marked populated) and torches.
void ApplyDecoded(const DecodedChunk& decoded, Chunk& chunk);

}  // namespace voxel
