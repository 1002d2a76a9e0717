#pragma once
// What a renderer needs to draw a voxel-layer mesh: the mesh, and a material
// that may be shared between objects (the preview material is one colour
// shared by every house preview: setting it on one recolours all of them).
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/component.h"
#include "voxel/mesh.h"

namespace voxel {

struct Material {
  std::string name;
  glm::vec4 color{1, 1, 1, 1};  // multiplies the vertex colours
  bool transparent = false;
  // How much of a transparent material covers what lies behind it, whatever
  // colour its users set (the preview's colour is always fully opaque).
  float opacity = 1;
};

class VoxelMeshRenderer : public engine::Component {
 public:
  std::shared_ptr<const ChunkMesh> mesh;
  std::shared_ptr<Material> sharedMaterial;
  std::uint64_t meshRevision = 0;  // bumped whenever `mesh` is replaced
  bool rendererEnabled = true;

  void SetMesh(std::shared_ptr<const ChunkMesh> m) {
    mesh = std::move(m);
    ++meshRevision;
  }
};

}  // namespace voxel
