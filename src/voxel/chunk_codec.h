#pragma once
// The saved form of a chunk: a small header (magic "TVCK", format version) and
// a zstd frame holding the chunk's kept flags, a palette of type names, the
// voxels column by column (types, content, flags, opacity, colours) and its
// torches. Types are saved by name, so a save survives changes to the order in
// which types are registered. Light is not saved; it is recomputed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "voxel/chunk.h"
#include "voxel/voxel_definition.h"

namespace voxel {

inline constexpr std::uint8_t kChunkFormatVersion = 1;

class ChunkDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fully decoded chunk, applied to the world only once decoding succeeded.
struct DecodedChunk {
  std::uint8_t flags = 0;  // ChunkFlags bits
  std::vector<Voxel> voxels;  // kChunkVoxels entries, light zero
  std::vector<TorchInstance> torches;  // cells relative to the chunk origin
};

std::vector<std::uint8_t> EncodeChunk(const Chunk& chunk, const VoxelDefinitions& types);
// Throws ChunkDecodeError naming what is wrong; unknown type names are errors.
DecodedChunk DecodeChunk(const std::uint8_t* data, std::size_t size, const VoxelDefinitions& types);
// Copies a decoded chunk in: voxels, kept flags (marked populated) and torches.
void ApplyDecoded(const DecodedChunk& decoded, Chunk& chunk);

}  // namespace voxel
