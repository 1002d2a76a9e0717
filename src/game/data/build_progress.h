#pragma once
// What the data API needs from the build-mode controller while a house is
// raised: move or hide the outline cube, refresh the progress panel, hide the
// panel when the house is finished. VoxelBuildMode implements it; the data API
// finds the first active component that does, as it would find the singleton.
#include <glm/vec3.hpp>

namespace tombeck {

class BuildProgress {
 public:
  virtual ~BuildProgress() = default;
  // isComplete: hide the outline cube; otherwise show it at `position`.
  virtual void OnCompletePosition(glm::vec3 position, bool isComplete) = 0;
  virtual void SetupBuildOption(int numberTotal, int numberBuiled) = 0;
  // Deactivates the `_buildOption` panel.
  virtual void HideBuildOption() = 0;
};

}  // namespace tombeck
