#pragma once
// VoxelUISetting: the heads-up display of the game scene. Shows gold, level
// and the experience bar and keeps them current from the player document's
// change notifications; owns the buttons that open the house shop, finish the
// house under construction for gold, abandon it, and watch a rewarded ad for
// gold; shows the build-complete panel. It is where experience turns into a
// level: each experience change derives the level from the level table and
// stores it when it changed.
//
// Lifecycle: OnEnable registers the experience and gold listeners; Start
// wires the buttons and fills the labels from the stored inventory (and
// stores the derived level if it differs); OnDestroy unregisters the gold,
// then the experience listener.
//
// The class-wide notifications (E_OnShow_GeneralShop, E_OnShow_CompleteBuild,
// from BuildHud) say neither "opened" nor "closed": each opening and each
// closing raises one once, and listeners keep their own flag.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/building/build_hud.h"
#include "game/data/data_value.h"
#include "game/frame/base/singleton.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace tombeck {

class VoxelUISetting : public Varnholt::Base::DesignPattern::SceneSingleton<VoxelUISetting>, public BuildHud {
 public:
  // The HUD the build code reaches through BuildHud::Instance().
  VoxelUISetting() { ServedBy<VoxelUISetting>(); }
  using SceneSingleton<VoxelUISetting>::Instance;

  static constexpr int kRewardGold = 300;
  static constexpr float kShopFadeSeconds = 0.25f;
  static constexpr float kPulseScale = 1.35f;
  // The reward button's colour at the height of its pulse.
  static constexpr glm::vec4 kPulseColor{1.0f, 0.95f, 0.55f, 1};
  // What a refused press (finish now without the gold) is answered with.
  static constexpr const char* kRefusalSound = "cancel";
  static constexpr float kPulseUpSeconds = 0.5f;
  static constexpr float kPulseDownSeconds = 0.25f;
  // How long the reward button says a tap found no ad.
  static constexpr float kNoAdNoticeSeconds = 2.5f;
  static constexpr const char* kRewardReady = "watch an ad";
  static constexpr const char* kRewardNotReady = "no ad ready yet";
  static constexpr const char* kRewardTapFailed = "no ad yet - try again soon";
  static constexpr float kTapMissSeconds = 0.45f;
  static constexpr const char* kAbandonQuestion = "Abandon this house? Nothing is refunded.";
  static constexpr const char* kAbandonYes = "Abandon";
  static constexpr const char* kAbandonNo = "Keep building";

  // Scene-set.
  engine::Button* btn_HouseShop = nullptr;
  engine::GameObject* object_Shop = nullptr;  // carries a GeneralBuildingView and a CanvasGroup
  engine::GameObject* buildCompletePanel_ = nullptr;
  engine::GameObject* cameraEffect = nullptr;
  engine::Button* btn_TapToContinue = nullptr;
  engine::Image* _Image_ProgressExperience = nullptr;
  engine::Text* _Text_Level = nullptr;
  engine::Text* _Text_Gold = nullptr;
  engine::Button* _btn_CompleteBuild = nullptr;
  engine::Button* _btn_Exit = nullptr;
  engine::Button* _btn_Reward = nullptr;
  // Optional: the line on the reward button saying whether an ad is ready.
  engine::Text* _txt_RewardStatus = nullptr;
  // Optional: on the build-complete panel, what the house paid and the level
  // it took the player to (hidden when the level stayed).
  engine::Text* _txt_Complete_Reward = nullptr;
  engine::Text* _txt_Complete_Level = nullptr;
  // Optional: the cue drawn where a tap found no pending cell (fades out).
  engine::Image* _image_TapMiss = nullptr;

  int current_Level = 1;
  float _speed = 0;  // scene-set; read by nothing
  bool isChangeReward = false;

  void ShowBuildComplete(glm::vec3 position) override;
  void ShowTapFoundNoCell() override;

  void OnTrigger_DataChange_Experience(const DataValue& value);
  void OnTrigger_DataChange_Poition(const DataValue& value);
  void OnTrigger_DataChange_Level(int level);

  void OnClick_HouseShop();
  void OnClick_TapToContinue();
  void OnClick_CompleteBuild();
  // Asks with the dialog manager's DialogMessage; Abandon runs on yes.
  void OnClick_Exit();
  // Abandons the house under construction: no refund, the record reset.
  void Abandon();
  void OnClick_Reward();

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PulseReward();

  bool continuePending_ = false;  // a tap-to-continue waits for its interstitial step
  float noAdNoticeUntil_ = -1;    // game time; the reward button's failed-tap line until then
  int levelBeforeComplete_ = -1;  // the level when the build-complete panel opened
  float tapMissUntil_ = -1;       // game time the tap-miss cue is gone at
  bool pulsing_ = false;          // the reward button's colour is the pulse's
  glm::vec4 restColor_{1};        // its colour before the pulse
  void UpdateTapMiss();
};

}  // namespace tombeck
