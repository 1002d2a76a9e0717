#include "voxel/block_tiles.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "voxel/voxel_definition.h"

namespace voxel {
namespace {

constexpr int N = kTilePixels;

// A repeatable value noise in 0..1 for texel (x, y) of a tile.
float Hash(int x, int y, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Noise smoothed over a cell of `cell` texels that wraps at the tile's edge,
// so that neighbouring blocks meet without a seam in the blotches.
float Blotch(int x, int y, int cell, int salt) {
  const int cells = N / cell;
  const float fx = static_cast<float>(x) / static_cast<float>(cell),
              fy = static_cast<float>(y) / static_cast<float>(cell);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
  auto at = [&](int i, int j) { return Hash(i % cells, j % cells, salt); };
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return a + (b - a) * ty;
}

struct Texel {
  float r = 1, g = 1, b = 1, a = 1;  // factors on the face colour, 1 leaves it
};
Texel Grey(float f) { return {f, f, f, 1}; }

bool OnBorder(int x, int y) { return x == 0 || y == 0 || x == N - 1 || y == N - 1; }

// The grass side's fringe over the grass top's colour.
constexpr float kFringeLight = 1.18f;

Texel Pattern(Tile tile, int x, int y) {
  const int salt = static_cast<int>(tile) * 7919;
  const float n = Hash(x, y, salt);
  switch (tile) {
    case Tile::Plain:
      return Grey(1.0f);  // the type's colours exactly, its edges still drawn
    case Tile::GrassTop:
      return Grey(0.84f + 0.22f * Blotch(x, y, 4, salt) + 0.12f * (n - 0.5f));
    case Tile::GrassSide: {
      // Dirt below a fringe of turf that folds over the edge and hangs down
      // unevenly, as players know it from block games; the green is the ratio
      // of the grass top's colour to the side's dirt colour, lit a little
      // above it, since a side takes less light than the top it continues.
      // A one-cell step, of which often only the fringe's strip is in sight,
      // then reads as the grass's edge rather than as a dark shard. Under the
      // fringe the turf's shadow lies on the dirt.
      const int rim = N - 3 - static_cast<int>(Hash(x, 0, salt + 1) * 3.0f);
      if (y >= rim) {
        const float f = kFringeLight + 0.16f * (n - 0.5f);
        return {0.79f * f, 1.65f * f, 0.94f * f, 1};
      }
      if (y == rim - 1) return Grey(0.7f);
      return Grey(0.86f + 0.18f * Blotch(x, y, 4, salt) + 0.14f * (n - 0.5f));
    }
    case Tile::Dirt:
      return Grey(0.84f + 0.2f * Blotch(x, y, 4, salt) + (n > 0.9f ? -0.16f : n < 0.08f ? 0.14f : 0.0f));
    case Tile::Stone:
      return Grey(0.82f + 0.26f * Blotch(x, y, 8, salt) + 0.1f * (n - 0.5f));
    case Tile::Sand:
      return Grey(0.93f + 0.1f * n);
    case Tile::Water: {
      const float ripple = std::sin((static_cast<float>(x) * 0.8f + static_cast<float>(y) * 2.4f) * 0.785f);
      return Grey(0.95f + 0.08f * ripple + 0.04f * n);
    }
    case Tile::Bark: {
      // Vertical furrows, a little wavy.
      const float furrow = Hash(x, 0, salt) < 0.3f ? 0.72f : 1.0f;
      return Grey(furrow * (0.9f + 0.2f * Blotch(x, y, 4, salt)));
    }
    case Tile::WoodEnd: {
      const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
      const float ring = std::sin(std::sqrt(dx * dx + dy * dy) * 1.6f);
      return Grey(0.92f + 0.1f * ring + 0.06f * (n - 0.5f));
    }
    case Tile::Leaves:
      return Grey(n < 0.2f ? 0.66f : 0.88f + 0.26f * Blotch(x, y, 2, salt));
    case Tile::GrassTuft: {
      // Five blades from the ground, thinning to their tips.
      static constexpr int kRoots[5] = {2, 5, 8, 11, 13};
      static constexpr int kHeights[5] = {10, 14, 12, 15, 9};
      static constexpr int kLean[5] = {-1, 0, 1, 0, 1};
      for (int b = 0; b < 5; ++b) {
        if (y >= kHeights[b]) continue;
        const float up = static_cast<float>(y) / static_cast<float>(kHeights[b]);
        const float centre = static_cast<float>(kRoots[b]) + static_cast<float>(kLean[b]) * up * 2.0f;
        const float half = 1.3f * (1.0f - up) + 0.35f;
        if (std::abs(static_cast<float>(x) + 0.5f - centre) <= half) return Grey(0.75f + 0.45f * up);
      }
      return {1, 1, 1, 0};
    }
    case Tile::Planks: {
      // Boards four texels high, their ends staggered, a darker seam under each.
      const int board = y / 4;
      const int joint = (board * 5 + 3) % N;
      if (y % 4 == 0 || x == joint) return Grey(0.68f);
      return Grey(0.92f + 0.12f * Blotch(x, board, 2, salt) + 0.06f * (Hash(x, board, salt) - 0.5f));
    }
    case Tile::Brick: {
      const int row = y / 4;
      const int shift = (row % 2) * 4;
      // Light grey mortar, off the tile's edge so that the block's own edge still reads.
      if (y % 4 == 1 || (x + shift) % 8 == 2) return {1.45f, 1.85f, 1.95f, 1};
      return Grey(0.88f + 0.16f * Hash((x + shift) / 8, row, salt) + 0.06f * (n - 0.5f));
    }
    case Tile::Cobblestone: {
      // Rounded stones: the distance to the nearest of a few seeds, with a
      // dark gap where two stones meet.
      static constexpr int kSeeds[][2] = {{3, 3}, {11, 2}, {7, 8}, {2, 12}, {13, 11}, {8, 14}, {14, 6}};
      float best = 1e9f, second = 1e9f;
      int which = 0;
      for (int s = 0; s < 7; ++s)
        for (int ox = -N; ox <= N; ox += N)
          for (int oy = -N; oy <= N; oy += N) {
            const float dx = static_cast<float>(x - kSeeds[s][0] - ox), dy = static_cast<float>(y - kSeeds[s][1] - oy);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
              second = best;
              best = d;
              which = s;
            } else if (d < second) {
              second = d;
            }
          }
      if (second - best < 1.1f) return Grey(0.6f);
      return Grey(0.86f + 0.22f * Hash(which, 0, salt) + 0.08f * (n - 0.5f) + 0.04f * std::min(best, 3.0f) * -1.0f);
    }
    case Tile::Glass: {
      if (x <= 1 || y <= 1 || x >= N - 2 || y >= N - 2) return {1.3f, 1.3f, 1.3f, 1};
      const bool streak = (x - y == 3 || x - y == 4) && x > 3 && x < 11;
      return streak ? Texel{1.6f, 1.6f, 1.6f, 0.6f} : Texel{1, 1, 1, 0.42f};
    }
    case Tile::RoofTile: {
      // Rows of rounded tiles, each row overlapping the one below.
      const int row = y / 4;
      const int shift = (row % 2) * 2;
      const float cx = static_cast<float>((x + shift) % 4) - 1.5f;
      const float depth = static_cast<float>(y % 4) + cx * cx * 0.35f;
      if (depth < 0.9f) return Grey(0.64f);
      return Grey(0.86f + 0.05f * depth + 0.08f * (n - 0.5f));
    }
    case Tile::Plaster:
      return Grey(0.95f + 0.07f * Blotch(x, y, 4, salt) + 0.03f * (n - 0.5f));
    case Tile::Torch: {
      if (y < 10) return {0.42f, 0.38f, 0.5f, 1};  // the stick, against the flame colour
      const float heat = static_cast<float>(y - 10) / 5.0f;
      return {1.15f, 1.1f - 0.2f * heat, 1.0f - 0.4f * heat, 1};
    }
    case Tile::Count:
      break;
  }
  return {};
}

// How much a tile's outer ring of texels darkens, so that the blocks of a
// wall read one by one; none where blocks should flow into each other.
float EdgeShade(Tile tile) {
  switch (tile) {
    case Tile::GrassTuft:
    case Tile::Torch:
    case Tile::Water:
    case Tile::Glass:
      return 1.0f;
    case Tile::GrassTop:
    case Tile::Sand:
    case Tile::Leaves:
      return 0.9f;
    default:
      return 0.78f;
  }
}

std::uint8_t Byte(float factor) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(factor * 128.0f), 0L, 255L));
}

}  // namespace

Tile FaceTile(std::uint8_t tileSet, int face) {
  const std::span<const TileSet> sets = DefaultTileSets();
  if (tileSet == 0 || tileSet > sets.size()) return Tile::Plain;
  const TileSet& set = sets[tileSet - 1u];
  return face == 2 ? set.top : face == 3 ? set.bottom : set.side;
}

std::vector<std::uint8_t> TileImage(Tile tile) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(N * N * 4));
  const float edge = EdgeShade(tile);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      Texel t = Pattern(tile, x, y);
      // The grass side's top edge is the fold of the turf, not a block's
      // edge: no line there, which drew each step's strip as a shard.
      const bool fold = tile == Tile::GrassSide && y == N - 1;
      if (OnBorder(x, y) && !fold) {
        t.r *= edge;
        t.g *= edge;
        t.b *= edge;
      }
      std::uint8_t* p = &out[static_cast<std::size_t>((y * N + x) * 4)];
      p[0] = Byte(t.r);
      p[1] = Byte(t.g);
      p[2] = Byte(t.b);
      // Alpha is a plain factor: 255 keeps the face's own opacity.
      p[3] = static_cast<std::uint8_t>(std::clamp(std::lround(t.a * 255.0f), 0L, 255L));
    }
  return out;
}

}  // namespace voxel
