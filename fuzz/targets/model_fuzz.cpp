// The house model reader. A model that reads has a size within the limits,
// at least one cell, cells in index order inside its box, a known type (or
// the default) for every cell, and torches inside the box.
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "voxel/model_loader.h"

namespace fuzz {

int FuzzModel(const std::uint8_t* data, std::size_t size) {
  static const voxel::VoxelDefinitions types = voxel::VoxelDefinitions::WithDefaults();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<voxel::ModelDefinition> model;
  try {
    model = voxel::ParseModel(text, "fuzz.txt", types);
  } catch (const voxel::ModelLoadError&) {
    return 0;
  }
  Check(model != nullptr, "a model that reads is empty");
  for (int s : {model->sizeX, model->sizeY, model->sizeZ}) Check(s >= 1 && s <= 64, "a size outside 1..64");
  const int volume = model->sizeX * model->sizeY * model->sizeZ;
  Check(!model->cells.empty(), "a model without cells");
  int previous = -1;
  for (const auto& cell : model->cells) {
    Check(cell.cellIndex > previous && cell.cellIndex < volume, "cells out of order or outside the box");
    previous = cell.cellIndex;
    Check(model->CellIndexOf(model->CellPosition(cell.cellIndex)) == cell.cellIndex, "a cell index does not map back");
    if (cell.voxelDefinition) {
      bool kept = false;
      for (const auto& t : model->types) kept = kept || t.get() == cell.voxelDefinition;
      Check(kept, "a cell's type is not kept with the model");
    }
  }
  for (const auto& torch : model->torches)
    Check(torch.cellIndex >= 0 && torch.cellIndex < volume, "a torch outside the box");
  Check(!model->name.empty(), "a model without a name");
  return 0;
}

}  // namespace fuzz
