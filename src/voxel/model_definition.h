#pragma once
// A model: a box of sizeX x sizeY x sizeZ cells (a house), of which some are
// cells to write. Cell index c = y * sizeX * sizeZ + z * sizeX + x.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "voxel/color32.h"
#include "voxel/voxel_definition.h"

namespace engine {
class GameObject;
}

namespace voxel {

struct ModelCell {
  int cellIndex = 0;
  VoxelDefinition* voxelDefinition = nullptr;  // none: the world's default type
  bool isEmpty = false;                        // the cell is emptied, nothing is placed
  Color32 color = kWhite;                      // as authored
  Color32 finalColor = kWhite;                 // colour times the type's tint: what is placed
  float rotation = 0;                          // degrees about the vertical axis
};

// A torch standing in cell `cellIndex`, leaning on the block at cell - normal.
struct ModelTorch {
  int cellIndex = 0;
  glm::ivec3 normal{0, 1, 0};
};

struct ModelDefinition {
  std::string name;
  std::string file;  // where it was read from, for messages
  int sizeX = 1, sizeY = 1, sizeZ = 1;
  int offsetX = 0, offsetY = 0, offsetZ = 0;
  std::vector<ModelCell> cells;  // in cell-index order
  std::vector<ModelTorch> torches;
  // Every type the cells use, kept alive with the model; includes the types
  // the model declares itself, which a world registers when it places them.
  std::vector<std::shared_ptr<VoxelDefinition>> types;
  // The preview object built for this model, reused by every preview.
  engine::Ref<engine::GameObject> previewObject;

  glm::ivec3 CellPosition(int cellIndex) const {
    const int layer = sizeX * sizeZ;
    const int r = cellIndex % layer;
    return {r % sizeX, cellIndex / layer, r / sizeX};
  }
  int CellIndexOf(glm::ivec3 p) const { return p.y * sizeX * sizeZ + p.z * sizeX + p.x; }
};

}  // namespace voxel
