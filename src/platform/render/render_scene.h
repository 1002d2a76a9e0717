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

namespace platform {

// One chunk's current mesh; its mesh coordinates start at the chunk's origin.
struct SceneChunk {
  voxel::ChunkCoord coord{0};
  std::shared_ptr<const voxel::ChunkMesh> mesh;
};

// A mesh placed in the world: a house preview, a loose block, a damage
// indicator. An opaque one is drawn with its vertex colours times `color`; a
// translucent one (the preview) in `color` alone, shading and corner occlusion
// kept, `color.a` its opacity, only its nearest surface showing.
struct SceneMesh {
  std::shared_ptr<const voxel::ChunkMesh> mesh;
  glm::mat4 model{1};  // mesh coordinates to world
  glm::vec4 color{1};
  bool translucent = false;
};

struct RenderScene {
  // The world's chunks with their current meshes (the app gathers them); a
  // chunk whose mesh object changed since the last frame is uploaded again,
  // chunks no longer listed are freed. Without a world there is no 3D pass:
  // the frame is cleared to `background` and only the interface is drawn
  // (the boot scene).
  bool world = false;
  std::vector<SceneChunk> chunks;
  glm::vec3 background{0.08f, 0.09f, 0.12f};
  glm::mat4 view{1};
  glm::mat4 projection{1};
  // Chunks farther than this (horizontally, in cells) are not drawn; fog
  // thickens over the last third of it.
  float viewDistance = 8 * voxel::kChunkSize;
  SkyState sky;
  std::vector<SceneMesh> meshes;
  // The wire cube around one cell (the next cell to build).
  std::optional<voxel::Cell> outlineCell;
  glm::vec4 outlineColor{1, 1, 1, 0.9f};
  bool crosshair = false;
};

}  // namespace platform
