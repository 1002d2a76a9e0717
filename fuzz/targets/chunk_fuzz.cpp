// The world's chunk rows. A blob that decodes is applied to a chunk, encoded
// as the save would write it and decoded again: the second decode must give
// the same voxels, flags and torches, or a save would change the world.
//
// Each input is tried three times: as a stored row, and as the payload inside
// a well-formed row of each format (a zstd frame, a LZ packing), so
// that mutations reach the payload reader instead of dying in the unpacker.
//
// FuzzChunkPacking holds the LZ packing to its own promises.
#include <zstd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "voxel/chunk_codec.h"
#include "voxel/model_loader.h"

namespace fuzz {
namespace {

// The types a saved world can name: the built-in ones and the houses' own.
const voxel::VoxelDefinitions& WorldTypes() {
  static const voxel::VoxelDefinitions types = [] {
    auto t = voxel::VoxelDefinitions::WithDefaults();
    try {
      for (const auto& model : voxel::LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt", t))
        for (const auto& type : model->types) t.Add(type);
    } catch (const voxel::ModelLoadError&) {
      // The built-in types alone still exercise every path of the decoder.
    }
    return t;
  }();
  return types;
}

bool SameTorches(const voxel::DecodedChunk& a, const voxel::DecodedChunk& b) {
  if (a.torches.size() != b.torches.size()) return false;
  for (std::size_t i = 0; i < a.torches.size(); ++i)
    if (a.torches[i].cell != b.torches[i].cell || a.torches[i].normal != b.torches[i].normal) return false;
  return true;
}

void DecodeAndResave(const std::uint8_t* data, std::size_t size) {
  const auto& types = WorldTypes();
  voxel::DecodedChunk first;
  try {
    first = voxel::DecodeChunk(data, size, types);
  } catch (const voxel::ChunkDecodeError&) {
    return;
  }
  Check(first.voxels.size() == voxel::kChunkVoxels, "a decoded chunk has the wrong number of voxels");
  voxel::Chunk chunk(voxel::ChunkCoord(3, -2, 5));
  voxel::ApplyDecoded(first, chunk);
  const auto blob = voxel::EncodeChunk(chunk, types);
  voxel::DecodedChunk second;
  try {
    second = voxel::DecodeChunk(blob.data(), blob.size(), types);
  } catch (const voxel::ChunkDecodeError& e) {
    Fail(std::string("a chunk the save wrote does not decode: ") + e.what());
  }
  Check(second.flags == (first.flags | static_cast<std::uint8_t>(voxel::ChunkFlags::Populated)),
        "the chunk's flags change in a save");
  Check(std::memcmp(first.voxels.data(), second.voxels.data(), first.voxels.size() * sizeof(voxel::Voxel)) == 0,
        "the chunk's voxels change in a save");
  Check(SameTorches(first, second), "the chunk's torches change in a save");
}

}  // namespace

int FuzzChunk(const std::uint8_t* data, std::size_t size) {
  DecodeAndResave(data, size);
  std::vector<std::uint8_t> row(5 + ZSTD_compressBound(size));
  std::memcpy(row.data(), "TVCK", 4);
  row[4] = voxel::kChunkFormatVersion;
  const std::size_t n = ZSTD_compress(row.data() + 5, row.size() - 5, data, size, 1);
  Check(!ZSTD_isError(n), "zstd cannot compress the payload");
  row.resize(5 + n);
  DecodeAndResave(row.data(), row.size());

  std::vector<std::uint8_t> packed = {'T', 'V', 'C', 'K', static_cast<std::uint8_t>(voxel::ChunkBlobFormat::Lz)};
  for (int k = 0; k < 4; ++k) packed.push_back(static_cast<std::uint8_t>(size >> (8 * k)));
  const auto body = voxel::PackLz(data, size);
  packed.insert(packed.end(), body.begin(), body.end());
  DecodeAndResave(packed.data(), packed.size());
  return 0;
}

// The first two bytes state the unpacked size, the rest is a packing: one
// that unpacks must pack again to bytes that unpack the same. And any bytes
// at all must survive a pack and unpack unchanged.
int FuzzChunkPacking(const std::uint8_t* data, std::size_t size) {
  const auto whole = voxel::PackLz(data, size);
  Check(voxel::UnpackLz(whole.data(), whole.size(), size) == std::vector<std::uint8_t>(data, data + size),
        "packing and unpacking changes the bytes");
  Check(whole.size() <= size + size / 128 + 1, "packing grows the bytes by more than one in 128");
  if (size < 2) return 0;
  const std::size_t stated = data[0] | std::size_t{data[1]} << 8;
  std::vector<std::uint8_t> unpacked;
  try {
    unpacked = voxel::UnpackLz(data + 2, size - 2, stated);
  } catch (const voxel::ChunkDecodeError&) {
    return 0;
  }
  Check(unpacked.size() == stated, "an unpacking does not have its stated size");
  const auto again = voxel::PackLz(unpacked.data(), unpacked.size());
  Check(voxel::UnpackLz(again.data(), again.size(), stated) == unpacked, "a repacking unpacks differently");
  return 0;
}

}  // namespace fuzz
