/*
 * Draws a block model into a small RGBA picture in software and ties such pictures to house rows
 * by sprite name. RenderHouseIcon lays the cells out in a grid, fits the projected bounding box to
 * a supersampled canvas and passes the uncovered faces to FillFace, which tests depth and blends.
 * Solid blocks have to come before see-through ones, because only solid ones write depth. Colour
 * stays premultiplied until the last step averages the canvas down. HouseIcons names an icon by
 * row position, and Render reads that position back to find the model.
 */
#include "game/ui/house_icon.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "engine/debug_log.h"
#include "game/config/config_house.h"
#include "voxel/block_tiles.h"
#include "voxel/model_definition.h"

namespace tombeck {
namespace {

// Canvas pixels per image pixel in each direction: a 128 pixel icon is drawn at 256×256, four
// samples to a pixel.
constexpr int kSupersample = 2;
constexpr float kMargin = 0.06f;
constexpr float kElevationDegrees = 30.0f;
constexpr float kGlassAlpha = 0.55f;
constexpr float kEdgeWidth = 0.07f;  // of a face, darkened so single blocks read
constexpr float kEdgeShade = 0.8f;

struct View {
  glm::vec3 forward, right, up;
};

View MakeView() {
  const float e = glm::radians(kElevationDegrees);
  View v;
  // The horizontal part is split evenly between x and z, so the view is diagonal: about (0.61,
  // -0.5, 0.61) at 30 degrees.
  v.forward = glm::normalize(glm::vec3(std::cos(e) / std::sqrt(2.0f), -std::sin(e), std::cos(e) / std::sqrt(2.0f)));
  // This order of the cross product gives about (-0.71, 0, 0.71): the model's x grows towards the
  // left of the picture and its z towards the right.
  v.right = glm::normalize(glm::cross(v.forward, glm::vec3(0, 1, 0)));
  v.up = glm::cross(v.right, v.forward);
  return v;
}

// One visible face of a block: corner `origin`, spanned by `a` and `b` (cell units).
struct FaceKind {
  glm::ivec3 normal;
  glm::vec3 origin, a, b;  // a and b run along the face's tile u and v
  float shade;
  bool top;
  int face;  // the meshers' face index, for its tile
};

// The three faces a camera above the front-left corner sees.
const std::array<FaceKind, 3> kFaces{{
    {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1.0f, true, 2},
    {{0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.82f, false, 5},
    {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0.64f, false, 1},
}};

// Row 0 is the bottom of the picture, and a smaller depth is nearer to the camera.
struct Canvas {
  int size = 0;
  std::vector<glm::vec4> color;  // premultiplied
  std::vector<float> depth;
};

struct Projector {
  View view;
  float scale = 1;
  glm::vec2 offset{0};

  // Depth stays in cell units, untouched by scale and offset. With the default scale and offset
  // this gives the raw coordinates that RenderHouseIcon measures first.
  glm::vec3 Project(glm::vec3 p) const {
    return {glm::dot(p, view.right) * scale + offset.x, glm::dot(p, view.up) * scale + offset.y,
            glm::dot(p, view.forward)};
  }
};

// The blocks' tiles, as the world draws them (block_tiles.h).
const std::vector<std::uint8_t>& TileTexels(voxel::Tile tile) {
  static const std::vector<std::vector<std::uint8_t>> tiles = [] {
    std::vector<std::vector<std::uint8_t>> all;
    for (int t = 0; t < voxel::kTileCount; ++t) all.push_back(voxel::TileImage(static_cast<voxel::Tile>(t)));
    return all;
  }();
  return tiles[static_cast<std::size_t>(tile)];
}

// The tile's factor on a face colour at (s, t) across the face.
glm::vec3 TileFactor(const std::vector<std::uint8_t>& tile, float s, float t) {
  constexpr int n = voxel::kTilePixels;
  // Without the clamp s = 1 would index one texel past the row; FillFace also lets s and t run
  // slightly outside 0..1.
  const int x = std::clamp(static_cast<int>(s * n), 0, n - 1), y = std::clamp(static_cast<int>(t * n), 0, n - 1);
  const std::uint8_t* p = &tile[static_cast<std::size_t>((y * n + x) * 4)];
  // A texel value of 128 keeps the face colour, lower ones darken and higher ones brighten up to
  // about 1.99 times; FillFace caps the product at 1.
  return glm::vec3(p[0], p[1], p[2]) / 128.0f;
}

// Fills the parallelogram origin + s·a + t·b (s, t in 0..1), given projected,
// in `rgb` times the tile.
void FillFace(Canvas& c, glm::vec3 o, glm::vec3 a, glm::vec3 b, glm::vec3 rgb, const std::vector<std::uint8_t>& tile,
              float alpha, bool write_depth) {
  const glm::vec2 p0(o), p1 = glm::vec2(o + a), p2 = glm::vec2(o + a + b), p3 = glm::vec2(o + b);
  const glm::vec2 lo = glm::min(glm::min(p0, p1), glm::min(p2, p3));
  const glm::vec2 hi = glm::max(glm::max(p0, p1), glm::max(p2, p3));
  // Cross product of the projected sides. Near zero the face is seen edge on, and the divisions
  // below would blow up.
  const float det = a.x * b.y - a.y * b.x;
  if (std::abs(det) < 1e-9f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(lo.x))),
            x1 = std::min(c.size - 1, static_cast<int>(std::ceil(hi.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(lo.y))),
            y1 = std::min(c.size - 1, static_cast<int>(std::ceil(hi.y)));
  constexpr float kSeam = 1e-3f;  // shared edges of neighbouring faces leave no gap
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      const glm::vec2 d = p - p0;
      // Solves d = s·a + t·b by Cramer's rule: a = (4, 0), b = (0, 2), d = (1, 1) give det 8, s =
      // 0.25 and t = 0.5.
      const float s = (d.x * b.y - d.y * b.x) / det;
      const float t = (a.x * d.y - a.y * d.x) / det;
      if (s < -kSeam || s > 1 + kSeam || t < -kSeam || t > 1 + kSeam) continue;
      // Depth is linear across the face because the projection has no perspective.
      const float z = o.z + s * a.z + t * b.z;
      const std::size_t i = static_cast<std::size_t>(y) * c.size + x;
      if (z >= c.depth[i]) continue;
      const bool edge = s < kEdgeWidth || s > 1 - kEdgeWidth || t < kEdgeWidth || t > 1 - kEdgeWidth;
      const glm::vec3 shaded = glm::min(rgb * TileFactor(tile, s, t) * (edge ? kEdgeShade : 1.0f), glm::vec3(1.0f));
      const glm::vec4 src(shaded * alpha, alpha);
      // Premultiplied "over": one pane at alpha 0.55 on an empty pixel leaves 0.55, a second one
      // 0.55 + 0.55 · 0.45 = 0.7975.
      c.color[i] = src + c.color[i] * (1 - alpha);
      if (write_depth) c.depth[i] = z;
    }
}

glm::vec3 Rgb(voxel::Color32 c) { return glm::vec3(c.r, c.g, c.b) / 255.0f; }

struct Block {
  glm::ivec3 cell;
  const voxel::ModelCell* source;
  float depth;
  bool seeThrough;
};

bool IsSeeThrough(const voxel::ModelCell& cell) {
  return cell.voxelDefinition && !cell.voxelDefinition->IsOpaqueCube();
}

}  // namespace

IconImage RenderHouseIcon(const voxel::ModelDefinition& model, int pixels) {
  pixels = std::max(pixels, 8);
  // At least one cell per axis keeps the projected extent above zero, which the scale divides by.
  const glm::ivec3 size(std::max(model.sizeX, 1), std::max(model.sizeY, 1), std::max(model.sizeZ, 1));
  std::vector<const voxel::ModelCell*> grid(static_cast<std::size_t>(size.x) * size.y * size.z, nullptr);
  // Empty cells and indexes outside the grid are dropped, and the later of two cells with one
  // index wins. The grid points into model.cells, so it is good only while the model lives.
  for (const voxel::ModelCell& cell : model.cells)
    if (!cell.isEmpty && cell.cellIndex >= 0 && static_cast<std::size_t>(cell.cellIndex) < grid.size())
      grid[cell.cellIndex] = &cell;
  auto at = [&](glm::ivec3 p) -> const voxel::ModelCell* {
    if (glm::any(glm::lessThan(p, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(p, size))) return nullptr;
    // x runs fastest, then z, then y: in a 4×3×5 model cell (1, 2, 3) sits at 2·20 + 3·4 + 1 = 53.
    // model.CellPosition has to undo this same order.
    return grid[static_cast<std::size_t>(p.y) * size.x * size.z + p.z * size.x + p.x];
  };

  Projector proj;
  proj.view = MakeView();
  const int canvas_size = pixels * kSupersample;
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner((i & 1) ? size.x : 0, (i & 2) ? size.y : 0, (i & 4) ? size.z : 0);
    const glm::vec2 p(proj.Project(corner));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec2 extent = hi - lo;
  // The larger extent decides, so the shape is not stretched. A single block is about 1.41 by
  // 1.57, which at 128 pixels gives 225.28 / 1.57, a scale of about 143.
  proj.scale = canvas_size * (1 - 2 * kMargin) / std::max(extent.x, extent.y);
  proj.offset = glm::vec2(canvas_size) * 0.5f - (lo + hi) * 0.5f * proj.scale;

  Canvas canvas;
  canvas.size = canvas_size;
  canvas.color.assign(static_cast<std::size_t>(canvas_size) * canvas_size, glm::vec4(0));
  canvas.depth.assign(canvas.color.size(), std::numeric_limits<float>::max());

  std::vector<Block> blocks;
  for (int index = 0; index < static_cast<int>(grid.size()); ++index)
    if (const voxel::ModelCell* cell = grid[index]) {
      const glm::ivec3 p = model.CellPosition(index);
      blocks.push_back({p, cell, glm::dot(glm::vec3(p) + 0.5f, proj.view.forward), IsSeeThrough(*cell)});
    }
  // Solid blocks first with the depth buffer; see-through ones after, far to near, blended over them.
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& x, const Block& y) {
    // Two solid blocks compare as equal and keep their grid order; the depth buffer settles which
    // one shows.
    if (x.seeThrough != y.seeThrough) return !x.seeThrough;
    return x.seeThrough && x.depth > y.depth;
  });
  for (const Block& block : blocks) {
    const voxel::VoxelDefinition* type = block.source->voxelDefinition;
    const voxel::Color32 side = voxel::Multiply(type ? type->color : voxel::kWhite, block.source->finalColor);
    const voxel::Color32 top = voxel::Multiply(type ? type->topColor : voxel::kWhite, block.source->finalColor);
    for (const FaceKind& face : kFaces) {
      // Null outside the grid, so outer faces are drawn. A solid neighbour hides the face, while a
      // solid block next to glass keeps its own face, seen through the pane.
      const voxel::ModelCell* next = at(block.cell + face.normal);
      if (next && !IsSeeThrough(*next)) continue;
      if (next && block.seeThrough) continue;  // glass against glass: one pane is enough
      const glm::vec3 base = glm::vec3(block.cell) + face.origin;
      const glm::vec3 o = proj.Project(base);
      // The subtraction cancels the offset and leaves the side as a vector, with the change of
      // depth along it in z.
      const glm::vec3 a = proj.Project(base + face.a) - o;
      const glm::vec3 b = proj.Project(base + face.b) - o;
      const glm::vec3 rgb = Rgb(face.top ? top : side) * face.shade;
      const voxel::Tile tile = voxel::FaceTile(type ? type->tiles : 0, face.face);
      FillFace(canvas, o, a, b, rgb, TileTexels(tile), block.seeThrough ? kGlassAlpha : 1.0f, !block.seeThrough);
    }
  }

  IconImage image;
  image.width = image.height = pixels;
  image.rgba.resize(static_cast<std::size_t>(pixels) * pixels * 4);
  for (int row = 0; row < pixels; ++row)
    for (int x = 0; x < pixels; ++x) {
      // Averaging premultiplied samples keeps empty ones from darkening the outline: one opaque
      // white sample in four sums to 0.25 colour and 0.25 alpha, which divides back to white at
      // alpha 64.
      glm::vec4 sum(0);
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx) {
          // Image rows run top down; canvas rows bottom up.
          const int cy = (pixels - 1 - row) * kSupersample + sy;
          sum += canvas.color[static_cast<std::size_t>(cy) * canvas_size + x * kSupersample + sx];
        }
      sum /= static_cast<float>(kSupersample * kSupersample);
      const std::size_t o = (static_cast<std::size_t>(row) * pixels + x) * 4;
      const glm::vec3 straight = sum.a > 0 ? glm::vec3(sum) / sum.a : glm::vec3(0);
      for (int ch = 0; ch < 3; ++ch)
        image.rgba[o + ch] = static_cast<std::uint8_t>(std::lround(std::clamp(straight[ch], 0.0f, 1.0f) * 255));
      image.rgba[o + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(sum.a, 0.0f, 1.0f) * 255));
    }
  return image;
}

std::string HouseIcons::SpriteName(int row) { return kPrefix + std::to_string(row); }

void HouseIcons::Attach(ConfigHouse& table, const std::vector<std::shared_ptr<voxel::ModelDefinition>>& models) {
  const auto& rows = table.GetAllRecord();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A null entry in the model list is treated like a missing one.
    if (i < models.size() && models[i]) {
      rows[i]->AttachAssets(models[i], SpriteName(static_cast<int>(i)));
      // Rows and models pair by position; a model named otherwise than its
      // row is most likely a list out of step with the table.
      if (models[i]->name != rows[i]->Name())
        engine::Debug::LogWarning("HouseIcons: house row " + std::to_string(i) + " (" + rows[i]->Name() +
                                  ") is paired with model '" + models[i]->name + "' (" + models[i]->file +
                                  "); the house is called by its row");
    } else {
      engine::Debug::LogError("HouseIcons: house row " + std::to_string(i) + " (" + rows[i]->Name() +
                              ") has no model in the model list; it gets no icon");
    }
  }
}

std::optional<IconImage> HouseIcons::Render(const std::string& spriteName,
                                            const std::vector<std::shared_ptr<voxel::ModelDefinition>>& models,
                                            int pixels) {
  const std::string prefix = kPrefix;
  if (spriteName.rfind(prefix, 0) != 0) return std::nullopt;
  const char* first = spriteName.data() + prefix.size();
  const char* last = spriteName.data() + spriteName.size();
  int row = -1;
  const auto [end, error] = std::from_chars(first, last, row);
  // The whole rest of the name must be a number in range: "HouseIcon/12" gives row 12, while
  // "HouseIcon/", "HouseIcon/12a" and "HouseIcon/-1" give nothing, as does a number too large for
  // an int.
  if (error != std::errc() || end != last || row < 0 || static_cast<std::size_t>(row) >= models.size() || !models[row])
    return std::nullopt;
  return RenderHouseIcon(*models[row], pixels);
}

}  // namespace tombeck
