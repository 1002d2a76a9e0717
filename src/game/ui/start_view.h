#pragma once
// StartView: the home screen of the start scene (registered as HomeView):
// play, settings, and a rate button that opens the game's store page.
// The three buttons are wired once, when the view starts.
#include "game/ui/base_view.h"

namespace engine {
class Button;
}

namespace tombeck {

class StartView : public BaseView {
 public:
  static constexpr int kGameSceneIndex = 2;
  static constexpr const char* kPackageName = "com.voxel.pemmora.varov";

  engine::Button* btnStart = nullptr;
  engine::Button* btnSetting = nullptr;
  engine::Button* btnRate = nullptr;

  void OnClick_Start();
  void OnClick_Setting();
  void OnClick_Rate();

 protected:
  void Start() override;
};

}  // namespace tombeck
