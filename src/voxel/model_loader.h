#pragma once
// House models as readable text. One directive a line; "#" starts a comment.
//
//   name Cottage
//   size 5 5 5                       sizeX sizeY sizeZ, 1..64 each
//   offset 0 0 0                     optional, cells
//   type Shutter opaque color 90 60 30 [top r g b [a]] [opacity N] [resistance N]
//                                    a type of the model's own (opaque,
//                                    transparent, custom, cutout, water)
//   key B Brick                      a layer character and the cell it stands for:
//   key W Planks 200 170 120 [a]       a type with a cell colour,
//   key R RoofTile rot 90              a rotation in degrees,
//   key . empty                        an emptied cell,
//   key D default                      the world's default type
//   layer 0                          then sizeZ rows of sizeX characters,
//   BBBBB                              row 0 is z = 0, character 0 is x = 0;
//   ...                                "-" means no cell (the world is left as is)
//   torch 2 1 3 0 0 -1               a torch in cell (x y z) on the face with that normal
//
// Every layer 0..sizeY-1 appears once. Errors throw ModelLoadError naming the
// file and the line.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "voxel/model_definition.h"
#include "voxel/voxel_definition.h"

namespace voxel {

class ModelLoadError : public std::runtime_error {
 public:
  ModelLoadError(std::string file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

// Type names resolve against `types` first, then the model's own declarations.
std::shared_ptr<ModelDefinition> ParseModel(std::string_view text, const std::string& file,
                                            const VoxelDefinitions& types);
std::shared_ptr<ModelDefinition> LoadModelFile(const std::string& path, const VoxelDefinitions& types);
// An index file lists model files (relative to the index's folder), one a line,
// in the order of the house table.
std::vector<std::shared_ptr<ModelDefinition>> LoadModelList(const std::string& indexPath,
                                                            const VoxelDefinitions& types);

}  // namespace voxel
