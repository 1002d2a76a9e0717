// Chunk compression in the world's save: the saved form of a modified chunk
// (a terrain chunk with a house's worth of placed blocks) at the zstd level
// the codec uses (3) against levels 1, 9 and 19 on the same payload.
// Reported: bytes per chunk, compress and decompress time per chunk; the
// "codec" rows are the game's EncodeChunk/DecodeChunk, payload packing included,
// for each row format (arg 1: zstd, the desktop's; arg 2: LZ, the browser's).
#include <benchmark/benchmark.h>

#include <zstd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "voxel/chunk_codec.h"
#include "voxel/terrain_generator.h"

namespace {

using namespace voxel;

const VoxelDefinitions& Types() {
  static const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  return types;
}

const Chunk& ModifiedChunk() {
  static Chunk chunk = [] {
    Chunk c(ChunkCoord(0, 0, 0));
    TerrainGenerator({.seed = 1}, Types()).Generate(c);
    // A 6 x 6 x 6 house shell of bricks and planks with coloured walls.
    const int brick = Types().FindIndex("Brick"), planks = Types().FindIndex("Planks");
    for (int y = 6; y < 12; ++y)
      for (int z = 4; z < 10; ++z)
        for (int x = 4; x < 10; ++x) {
          const bool shell = x == 4 || x == 9 || z == 4 || z == 9 || y == 6 || y == 11;
          c.EditVoxel(y * 256 + z * 16 + x, [&](Voxel& v) {
            v.typeIndex = static_cast<std::uint16_t>(shell ? (y == 11 ? planks : brick) : 0);
            v.hasContent = shell ? 1 : 2;
            v.color = Color32(static_cast<std::uint8_t>(200 - y * 4), 120, 80);
          });
        }
    c.Set(ChunkFlags::Modified);
    return c;
  }();
  return chunk;
}

// The zstd frame inside a saved chunk, decompressed: what the codec packs.
const std::vector<std::uint8_t>& Payload() {
  static const std::vector<std::uint8_t> payload = [] {
    const auto blob = EncodeChunk(ModifiedChunk(), Types());
    const std::uint8_t magic[] = {0x28, 0xB5, 0x2F, 0xFD};
    std::size_t at = 0;
    while (at + 4 <= blob.size() && std::memcmp(blob.data() + at, magic, 4) != 0) ++at;
    if (at + 4 > blob.size()) throw std::runtime_error("no zstd frame in the saved chunk");
    const unsigned long long size = ZSTD_getFrameContentSize(blob.data() + at, blob.size() - at);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    ZSTD_decompress(out.data(), out.size(), blob.data() + at, blob.size() - at);
    return out;
  }();
  return payload;
}

void BM_ChunkCompress(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto& in = Payload();
  std::vector<std::uint8_t> out(ZSTD_compressBound(in.size()));
  std::size_t n = 0;
  for (auto _ : state) {
    n = ZSTD_compress(out.data(), out.size(), in.data(), in.size(), level);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["level"] = level;
  state.counters["bytes_per_chunk"] = static_cast<double>(n);
  state.counters["raw_bytes"] = static_cast<double>(in.size());
}
BENCHMARK(BM_ChunkCompress)->Arg(1)->Arg(3)->Arg(9)->Arg(19)->Unit(benchmark::kMicrosecond);

void BM_ChunkDecompress(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const auto& in = Payload();
  std::vector<std::uint8_t> packed(ZSTD_compressBound(in.size()));
  packed.resize(ZSTD_compress(packed.data(), packed.size(), in.data(), in.size(), level));
  std::vector<std::uint8_t> out(in.size());
  for (auto _ : state) {
    ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["level"] = level;
  state.counters["bytes_per_chunk"] = static_cast<double>(packed.size());
}
BENCHMARK(BM_ChunkDecompress)->Arg(1)->Arg(3)->Arg(9)->Arg(19)->Unit(benchmark::kMicrosecond);

void BM_ChunkCodecEncode(benchmark::State& state) {
  const auto format = static_cast<ChunkBlobFormat>(state.range(0));
  std::size_t n = 0;
  for (auto _ : state) n = EncodeChunk(ModifiedChunk(), Types(), format).size();
  state.counters["bytes_per_chunk"] = static_cast<double>(n);
}
BENCHMARK(BM_ChunkCodecEncode)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ChunkCodecDecode(benchmark::State& state) {
  const auto blob = EncodeChunk(ModifiedChunk(), Types(), static_cast<ChunkBlobFormat>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeChunk(blob.data(), blob.size(), Types()));
  state.counters["bytes_per_chunk"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_ChunkCodecDecode)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
