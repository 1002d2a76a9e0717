#pragma once
// BootMgr: brings the game up on its first frame, in one chain of completion
// callbacks; no step starts before the one ahead of it has called back:
//   1. cap the screen height at 720 pixels, 60 frames per second
//   2. load or create the player document (DataAPIController::InitData)
//   3. load the house and level tables (ConfigMgr::GetData on its object)
//   4. AdsInit: initialise ads with the stored remove-ads flag
//   5. InitRemoteConfig: the interstitial step
//   6. load the start scene (index 1) behind the progress screen and, in the
//      same callback, start the remote-configuration download.
// A step whose callback never comes stops the chain there. A manager the
// chain needs that is missing ends the chain with an error naming it.
//
// Its object survives scene loads; a second copy (from loading the boot scene
// again) removes itself and never starts a chain.
#include <glm/vec2.hpp>

#include "game/frame/base/singleton.h"

namespace tombeck {

class BootMgr : public Varnholt::Base::DesignPattern::PersistentSingleton<BootMgr> {
 public:
  static constexpr int kMaxHeight = 720;
  static constexpr int kFrameRate = 60;
  static constexpr int kStartScene = 1;

  // The resolution the cap gives a screen: height above 720 scales down to 720
  // keeping the aspect (width truncated), otherwise unchanged.
  static glm::ivec2 CappedResolution(int width, int height);

  void SetResolution();
  void AdsInit();
  void InitRemoteConfig();

 protected:
  void Start() override;
};

}  // namespace tombeck
