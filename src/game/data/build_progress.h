#pragma once
// What the data API needs from the build-mode controller while a house is
// raised: move or hide the outline cube, refresh the progress panel, hide the
// panel when the house is finished. VoxelBuildMode implements it, and
// BuildProgress::Instance() is VoxelBuildMode::Instance() (the same lookup,
// cache and "VoxelBuildMode == null." line) for a folder below the build code.
#include <glm/vec3.hpp>

#include "game/frame/base/singleton.h"

namespace tombeck {

class BuildProgress : public Varnholt::Base::DesignPattern::SingletonInterface<BuildProgress> {
 public:
  static constexpr const char* kServedBy = "VoxelBuildMode";

  virtual ~BuildProgress() = default;
  // isComplete: hide the outline cube; otherwise show it at `position`.
  virtual void OnCompletePosition(glm::vec3 position, bool isComplete) = 0;
  virtual void SetupBuildOption(int numberTotal, int numberBuiled) = 0;
  // Deactivates the `_buildOption` panel.
  virtual void HideBuildOption() = 0;
};

}  // namespace tombeck
