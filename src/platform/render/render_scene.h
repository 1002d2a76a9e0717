#pragma once
// What the renderer draws of the world in one frame. The app fills it from the
// scene (world, camera, preview, outline cube); the interface comes from the
// engine's widgets and is not part of it.
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/sky_state.h"
#include "voxel/grid.h"
#include "voxel/mesh.h"

namespace voxel {
class VoxelMap;
}

namespace platform {

// A mesh drawn translucent in one colour (the house preview): the vertex
// colours are replaced by `color`, shading and corner occlusion are kept, and
// `color.a` is its opacity.
struct TintedMesh {
  std::shared_ptr<const voxel::ChunkMesh> mesh;
  glm::mat4 model{1};  // mesh coordinates to world
  glm::vec4 color{0.75f, 0.88f, 1.0f, 0.5f};
};

struct RenderScene {
  // Chunks and their current meshes; a chunk whose mesh object changed since
  // the last frame is uploaded again, chunks that left the map are freed.
  // Without a world there is no 3D pass: the frame is cleared to `background`
  // and only the interface is drawn (the boot scene).
  const voxel::VoxelMap* world = nullptr;
  glm::vec3 background{0.08f, 0.09f, 0.12f};
  glm::mat4 view{1};
  glm::mat4 projection{1};
  // Chunks farther than this (horizontally, in cells) are not drawn; fog
  // thickens over the last third of it.
  float viewDistance = 8 * voxel::kChunkSize;
  SkyState sky;
  std::vector<TintedMesh> previews;
  // The wire cube around one cell (the next cell to build).
  std::optional<voxel::Cell> outlineCell;
  glm::vec4 outlineColor{1, 1, 1, 0.9f};
  bool crosshair = false;
};

}  // namespace platform
