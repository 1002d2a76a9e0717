#include "game/ui/voxel_ui_setting.h"

#include <string>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/build/build_character_control.h"
#include "game/build/construction_state.h"
#include "game/build/voxel_build_mode.h"
#include "game/config/config_mgr.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"
#include "game/services/ads_control.h"
#include "game/services/analytics_mgr.h"
#include "game/ui/general_building_view.h"
#include "game/ui/level_progress.h"

namespace tombeck {
namespace {

DelegateValueChange ExperienceListener(VoxelUISetting* self) {
  return DelegateValueChange::Bind(self, &VoxelUISetting::OnTrigger_DataChange_Experience);
}
DelegateValueChange GoldListener(VoxelUISetting* self) {
  return DelegateValueChange::Bind(self, &VoxelUISetting::OnTrigger_DataChange_Poition);
}

void Wire(engine::Button* button, VoxelUISetting* hud, void (VoxelUISetting::*handler)()) {
  if (button) button->onClick.AddListener([hud, handler] { (hud->*handler)(); });
}

}  // namespace

void VoxelUISetting::OnEnable() {
  DataTrigger::RegisterValueChange(DataPath::EXPERIENCE, ExperienceListener(this));
  DataTrigger::RegisterValueChange(DataPath::POTION, GoldListener(this));
}

void VoxelUISetting::OnDestroy() {
  DataTrigger::UnRegisterValueChange(DataPath::POTION, GoldListener(this));
  DataTrigger::UnRegisterValueChange(DataPath::EXPERIENCE, ExperienceListener(this));
}

void VoxelUISetting::Start() {
  Wire(btn_HouseShop, this, &VoxelUISetting::OnClick_HouseShop);
  Wire(btn_TapToContinue, this, &VoxelUISetting::OnClick_TapToContinue);
  Wire(_btn_CompleteBuild, this, &VoxelUISetting::OnClick_CompleteBuild);
  Wire(_btn_Exit, this, &VoxelUISetting::OnClick_Exit);
  Wire(_btn_Reward, this, &VoxelUISetting::OnClick_Reward);

  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  const auto inventory = api->GetPlayerInventory();
  current_Level = inventory->level;
  OnTrigger_DataChange_Poition(inventory->potion);
  OnTrigger_DataChange_Level(inventory->level);
  OnTrigger_DataChange_Experience(inventory->experience);
}

void VoxelUISetting::OnTrigger_DataChange_Experience(const DataValue& value) {
  const int* experience = value.Get<int>();
  ConfigMgr* config = ConfigMgr::Instance();
  if (!experience || !config || !config->_ConfigLevel()) return;
  const auto& rows = config->_ConfigLevel()->GetAllRecord();
  if (rows.empty()) return;
  const LevelProgress progress = DeriveLevel(rows, *experience);
  if (_Image_ProgressExperience) _Image_ProgressExperience->SetFillAmount(progress.fill);
  OnTrigger_DataChange_Level(progress.level);
  if (progress.level == current_Level) return;
  if (DataAPIController* api = DataAPIController::Instance()) api->UpdateLevel(progress.level);
  if (progress.level > current_Level) engine::Audio::Play("levelup");
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance()) analytics->Analytics_SendEvent_LevelUp("Player", progress.level);
  current_Level = progress.level;
}

void VoxelUISetting::OnTrigger_DataChange_Poition(const DataValue& value) {
  if (const int* gold = value.Get<int>(); gold && _Text_Gold) _Text_Gold->text = std::to_string(*gold) + "$";
}

void VoxelUISetting::OnTrigger_DataChange_Level(int level) {
  if (_Text_Level) _Text_Level->text = "Lv." + std::to_string(level);
}

void VoxelUISetting::OnClick_HouseShop() {
  if (!object_Shop) return;
  if (auto* shop = object_Shop->GetComponent<GeneralBuildingView>()) shop->OnSetup({});
  auto* group = object_Shop->GetComponent<engine::CanvasGroup>();
  if (group) group->SetAlpha(0);
  object_Shop->SetActive(true);
  if (group) engine::TweenAlpha(group, 1, kShopFadeSeconds);
  E_OnShow_GeneralShop.Invoke();
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance()) analytics->Analytics_SendEvent_SelectContent("HUD", "Shop_House");
}

void VoxelUISetting::OnClick_CompleteBuild() {
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  const int price = numberPosionBuildComplete;
  const int gold = api->GetPlayerInventory()->potion;
  if (gold >= price) {
    // The controller charges the price with the reward when the fill ends
    // (a game ended before that has paid nothing); the label shows it taken now.
    if (BuildCharacterControl* control = BuildCharacterControl::Instance()) {
      control->finishNowPrice += price;
      OnTrigger_DataChange_Poition(gold - price);
      control->DoBuildComplete();
    }
    if (VoxelBuildMode* mode = VoxelBuildMode::Instance()) mode->HideBuildOption();
    if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
      analytics->Analytics_SendEvent_SpendVirtualCurrency("Build_Now", "Gold", price);
    return;
  }
  if (!isChangeReward) PulseReward();
}

void VoxelUISetting::PulseReward() {
  if (!_btn_Reward) return;
  isChangeReward = true;
  engine::Transform* button = _btn_Reward->transform();
  engine::Tween::Scale(button, kPulseScale, kPulseUpSeconds)
      ->SetEase(engine::Ease::Flash)
      ->SetTarget(this)
      ->OnComplete([this, button] {
        engine::Tween::Scale(button, 1.0f, kPulseDownSeconds)->SetTarget(this)->OnComplete([this] {
          isChangeReward = false;
        });
      });
}

void VoxelUISetting::OnClick_Exit() {
  if (BuildCharacterControl* control = BuildCharacterControl::Instance()) control->HidePreview();
  if (VoxelBuildMode* mode = VoxelBuildMode::Instance()) {
    mode->HideBuildOption();
    if (engine::GameObject* cube = mode->_OutlineCube.Get()) cube->SetActive(false);
  }
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  const auto builder = api->GetPlayerBuilder();
  if (!builder->modelInFormation) builder->modelInFormation = std::make_shared<ModelInformation>();
  ModelInformation& house = *builder->modelInFormation;
  const std::string levelName = house.name;
  // Only the house being abandoned loses its placed-house record. With
  // nothing under construction the last record is a finished house, and
  // dropping it would let the next house be placed on top of it.
  const bool abandoning = IsConstructionUnderWay(*builder);
  builder->posBuilder.clear();
  builder->posComplete.clear();
  builder->rotationModel = 0;
  builder->numberModel = -1;
  house.id = 0;
  house.reward_exp = 0;
  house.name = "not_have";
  house.price = 0;
  house.reward_gold = 0;
  if (abandoning) builder->modelBuilders.pop_back();
  api->UpdatePlayerBuilder(builder);
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_LevelEnd(levelName, "Exit_Level");
}

void VoxelUISetting::OnClick_Reward() {
  if (AdsControl* ads = AdsControl::Instance())
    ads->Func_Show_Reward(
        [] {
          if (DataAPIController* api = DataAPIController::Instance()) api->UpdatePotion(kRewardGold);
        },
        {});
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance()) {
    analytics->Analytics_SendEvent_SelectContent("Monetize", "Gift_Reward");
    analytics->Analytics_SendEvent_EarnVirtualCurrency("Gold", kRewardGold);
  }
}

void VoxelUISetting::ShowBuildComplete(glm::vec3 position) {
  engine::Audio::Play("complete");
  E_OnShow_CompleteBuild.Invoke();
  if (buildCompletePanel_) buildCompletePanel_->SetActive(true);
  if (cameraEffect) {
    cameraEffect->transform()->SetPosition(position);
    cameraEffect->SetActive(true);
  }
}

void VoxelUISetting::OnClick_TapToContinue() {
  // Taps while the interstitial step runs are ignored: the panel closes, and
  // announces its closing, once, when that step is over.
  if (continuePending_) return;
  continuePending_ = true;
  auto continuation = [self = engine::Ref<VoxelUISetting>(this)] {
    VoxelUISetting* hud = self.Get();
    if (!hud) return;
    hud->continuePending_ = false;
    if (!hud->buildCompletePanel_ || !hud->buildCompletePanel_->activeSelf()) return;
    if (hud->cameraEffect) hud->cameraEffect->SetActive(false);
    hud->buildCompletePanel_->SetActive(false);
    E_OnShow_CompleteBuild.Invoke();
  };
  if (AdsControl* ads = AdsControl::Instance())
    ads->Show_Interstitial(continuation);
  else
    continuation();
}

}  // namespace tombeck
