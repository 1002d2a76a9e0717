#pragma once
// What the build code needs of the in-game HUD (VoxelUISetting): the
// finish-now price it charges, and the build-complete panel. The HUD
// implements this beside its singleton base and is reached through
// BuildHud::Instance(), which is VoxelUISetting::Instance() (the same lookup,
// cache and "VoxelUISetting == null." line) without naming the HUD's class.
#include <glm/vec3.hpp>

#include "engine/class_wide_event.h"
#include "engine/event.h"
#include "game/frame/base/singleton.h"

namespace tombeck {

using OnShow_GeneralShop = engine::Event<>;

class BuildHud : public Varnholt::Base::DesignPattern::SingletonInterface<BuildHud> {
 public:
  static constexpr const char* kServedBy = "VoxelUISetting";

  virtual ~BuildHud() = default;

  // Shows the build-complete panel at the finished house (world position).
  virtual void ShowBuildComplete(glm::vec3 position) = 0;
  // A tap near the house under construction found no pending cell to fill:
  // a short cue where the finger was, so the tap is not lost unseen.
  virtual void ShowTapFoundNoCell() {}

  // Price in gold of finishing the current construction now: 1.5 per
  // outstanding cell, truncated. Set by VoxelBuildMode::SetupBuildOption.
  int numberPosionBuildComplete = 0;

  // Whether the build-complete panel is open, set before each raise of
  // E_OnShow_CompleteBuild; listeners follow it instead of counting raises.
  bool buildCompleteOpen = false;

  // Class-wide (their listeners are the running engine's): raised once when
  // the house shop opens and once when it closes; once when the
  // build-complete panel opens and once when it closes.
  static inline engine::ClassWideEvent<struct GeneralShopShown, OnShow_GeneralShop> E_OnShow_GeneralShop;
  static inline engine::ClassWideEvent<struct CompleteBuildShown, OnShow_GeneralShop> E_OnShow_CompleteBuild;

  // The scene's HUD, or nullptr, quietly (Instance() logs a missing one).
  static BuildHud* FindQuietly();
};

}  // namespace tombeck
