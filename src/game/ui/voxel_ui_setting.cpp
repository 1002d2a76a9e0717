#include "game/ui/voxel_ui_setting.h"

#include <algorithm>
#include <string>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/building/build_character_control.h"
#include "game/building/construction_state.h"
#include "game/building/voxel_build_mode.h"
#include "game/config/config_mgr.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"
#include "game/services/ads_control.h"
#include "game/services/analytics_mgr.h"
#include "game/ui/dialog_manager.h"
#include "game/ui/general_building_view.h"
#include "game/ui/level_progress.h"
#include "game/ui/message_dialog.h"
#include "voxel/input_controller.h"

namespace tombeck {
namespace {

// Registration and removal both build their delegate here, from the same object and method, so
// that what OnDestroy hands over corresponds to what OnEnable registered.
DelegateValueChange ExperienceListener(VoxelUISetting* self) {
  return DelegateValueChange::Bind(self, &VoxelUISetting::OnTrigger_DataChange_Experience);
}
DelegateValueChange GoldListener(VoxelUISetting* self) {
  return DelegateValueChange::Bind(self, &VoxelUISetting::OnTrigger_DataChange_Poition);
}

// A button the scene left unset is skipped. The lambda holds a plain pointer to the HUD, so the
// HUD must live as long as the button can be clicked.
void Wire(engine::Button* button, VoxelUISetting* hud, void (VoxelUISetting::*handler)()) {
  if (button) button->onClick.Add([hud, handler] { (hud->*handler)(); });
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
  // Must come before the experience handler below, which compares against it: with a stored level
  // of 3, experience worth level 3 changes nothing, whereas the default of 1 would make it count
  // as a level-up.
  current_Level = inventory->level;
  OnTrigger_DataChange_Poition(inventory->potion);
  OnTrigger_DataChange_Level(inventory->level);
  OnTrigger_DataChange_Experience(inventory->experience);
}

// A value that yields no int, an absent config or an empty level table leaves the bar, the label
// and the stored level as they were.
void VoxelUISetting::OnTrigger_DataChange_Experience(const DataValue& value) {
  const int* experience = value.Get<int>();
  ConfigMgr* config = ConfigMgr::Instance();
  if (!experience || !config || !config->_ConfigLevel()) return;
  const auto& rows = config->_ConfigLevel()->GetAllRecord();
  if (rows.empty()) return;
  const LevelProgress progress = DeriveLevel(rows, *experience);
  if (_Image_ProgressExperience) _Image_ProgressExperience->SetFillAmount(progress.fill);
  OnTrigger_DataChange_Level(progress.level);
  // The house's experience arrives just after its panel opened.
  if (_txt_Complete_Level && buildCompletePanel_ && buildCompletePanel_->activeSelf() && levelBeforeComplete_ >= 0 &&
      progress.level != levelBeforeComplete_) {
    // The comparison is with the level noted at opening, not current_Level, which moves below. A
    // panel opened at level 4 shows "Level 5!" when the experience reaches 5, and a later change
    // within level 5 keeps the line.
    _txt_Complete_Level->text = "Level " + std::to_string(progress.level) + "!";
    _txt_Complete_Level->gameObject()->SetActive(true);
  }
  // From here on the level really moved. A drop is stored as well as a rise, but only a rise plays
  // the sound; current_Level is updated last because that test needs the old value.
  if (progress.level == current_Level) return;
  if (DataAPIController* api = DataAPIController::Instance()) api->UpdateLevel(progress.level);
  if (progress.level > current_Level) engine::Audio::Play("levelup");
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_LevelUp("Player", progress.level);
  current_Level = progress.level;
}

void VoxelUISetting::OnTrigger_DataChange_Poition(const DataValue& value) {
  const int* gold = value.Get<int>();
  if (!gold || !_Text_Gold) return;
  // A finish-now price is charged when the fill ends; until then the label
  // shows the balance with it already taken, whatever arrives meanwhile.
  int owed = 0;
  if (const BuildCharacterControl* control = BuildCharacterControl::Instance()) owed = control->finishNowPrice;
  _Text_Gold->text = std::to_string(std::max(0, *gold - owed)) + "$";
}

void VoxelUISetting::OnTrigger_DataChange_Level(int level) {
  if (_Text_Level) _Text_Level->text = "Lv." + std::to_string(level);
}

void VoxelUISetting::OnClick_HouseShop() {
  if (!object_Shop) return;
  if (auto* shop = object_Shop->GetComponent<GeneralBuildingView>()) shop->OnSetup({});
  auto* group = object_Shop->GetComponent<engine::CanvasGroup>();
  // Made transparent before activation, so the shop does not flash at full opacity before the
  // fade. Without a CanvasGroup it simply appears.
  if (group) group->SetAlpha(0);
  object_Shop->SetActive(true);
  if (group) engine::TweenAlpha(group, 1, kShopFadeSeconds);
  E_OnShow_GeneralShop.Invoke();
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_SelectContent("HUD", "Shop_House");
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
      OnTrigger_DataChange_Poition(gold);
      control->DoBuildComplete();
    }
    if (VoxelBuildMode* mode = VoxelBuildMode::Instance()) mode->HideBuildOption();
    if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
      analytics->Analytics_SendEvent_SpendVirtualCurrency("Build_Now", "Gold", price);
    return;
  }
  // Not enough gold: the press is heard refused and Free 300$ pulses.
  engine::Button::AnswerWith(kRefusalSound);
  if (!isChangeReward) PulseReward();
}

void VoxelUISetting::PulseReward() {
  if (!_btn_Reward) return;
  isChangeReward = true;
  engine::Transform* button = _btn_Reward->transform();
  // The button flashes bright as it swells, so the eye is drawn to it from
  // wherever it was on the screen.
  engine::Image* face = _btn_Reward->GetComponent<engine::Image>();
  if (face && !pulsing_) restColor_ = face->color;
  pulsing_ = true;
  engine::Tween::Scale(button, kPulseScale, kPulseUpSeconds)
      ->SetEase(engine::Ease::Flash)
      ->SetTarget(this)
      ->OnUpdate([this, face, button] {
        if (!face) return;
        const float swell = (button->localScale().x - 1) / (kPulseScale - 1);
        face->color = glm::mix(restColor_, kPulseColor, std::clamp(swell, 0.0f, 1.0f));
      })
      ->OnComplete([this, face, button] {
        engine::Tween::Scale(button, 1.0f, kPulseDownSeconds)->SetTarget(this)->OnComplete([this, face] {
          if (face) face->color = restColor_;
          pulsing_ = false;
          isChangeReward = false;
        });
      });
}

void VoxelUISetting::OnClick_Exit() {
  // One stray tap must not cost a construction: ask first, abandon on yes.
  DialogManager* dialogs = DialogManager::Instance();
  if (!dialogs) return;
  auto question = std::make_shared<DialogMessageParam>();
  question->message = kAbandonQuestion;
  question->yes = kAbandonYes;
  question->no = kAbandonNo;
  question->onYes = [self = engine::Ref<VoxelUISetting>(this)] {
    if (VoxelUISetting* hud = self.Get()) hud->Abandon();
  };
  dialogs->ShowDialog(DialogIndex::DialogMessage, question);
}

void VoxelUISetting::Abandon() {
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

void VoxelUISetting::ShowTapFoundNoCell() {
  if (!_image_TapMiss) return;
  auto* rect = _image_TapMiss->GetComponent<engine::RectTransform>();
  const engine::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
  const voxel::InputController* input = voxel::InputController::Instance();
  if (!canvas || !input) return;
  // The finger's pixels in the canvas units of a bottom-left anchored rect.
  rect->anchorMin = rect->anchorMax = glm::vec2(0);
  // With a scale factor of 1.5, a finger at pixel (600, 300) lands at (400, 200) canvas units.
  rect->anchoredPosition = glm::vec2(input->screenPos) / canvas->scaleFactor();
  // A second miss moves the same cue and restarts its time.
  tapMissUntil_ = engine::Time::time() + kTapMissSeconds;
  UpdateTapMiss();
}

// The deadline starts at -1, so the first call also hides a cue the scene left active. SetActive
// is called only when visibility changes, as this runs every frame.
void VoxelUISetting::UpdateTapMiss() {
  if (!_image_TapMiss) return;
  const float left = tapMissUntil_ - engine::Time::time();
  const bool shown = left > 0;
  if (_image_TapMiss->gameObject()->activeSelf() != shown) _image_TapMiss->gameObject()->SetActive(shown);
  if (!shown) return;
  // Fades and grows a little as it goes.
  const float t = 1 - left / kTapMissSeconds;
  // At the tap t is 0: alpha 0.9, scale 0.8. Halfway, alpha is 0.45 and scale 1.0; at the end they
  // approach 0 and 1.2.
  _image_TapMiss->color.a = 0.9f * (1 - t);
  const float s = 0.8f + 0.4f * t;
  _image_TapMiss->transform()->SetLocalScale(glm::vec3(s, s, 1));
}

void VoxelUISetting::Update() {
  // Comes first because the return below, for a scene without the status text, would otherwise
  // freeze the cue.
  UpdateTapMiss();
  if (!_txt_RewardStatus) return;
  const char* line = kRewardNotReady;
  // The failed-tap line outranks readiness: an ad that arrives during those 2.5 seconds is
  // announced only after they pass.
  if (engine::Time::time() < noAdNoticeUntil_) {
    line = kRewardTapFailed;
  } else if (AdsControl* ads = AdsControl::Instance(); ads && ads->IsRewardReady()) {
    line = kRewardReady;
  }
  _txt_RewardStatus->text = line;
}

void VoxelUISetting::OnClick_Reward() {
  // A tap with no ad to show says so on the button (and the ads asked for
  // one), rather than doing nothing the player can see.
  engine::Ref<VoxelUISetting> self(this);
  auto no_ad = [self] {
    if (VoxelUISetting* hud = self.Get()) hud->noAdNoticeUntil_ = engine::Time::time() + kNoAdNoticeSeconds;
  };
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_SelectContent("Monetize", "Gift_Reward");
  // The gold earned is reported when it is paid: a tap that found no ad, or
  // an ad closed before its reward, earned nothing.
  auto paid = [] {
    if (DataAPIController* api = DataAPIController::Instance()) api->UpdatePotion(kRewardGold);
    if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
      analytics->Analytics_SendEvent_EarnVirtualCurrency("Gold", kRewardGold);
  };
  if (AdsControl* ads = AdsControl::Instance())
    ads->Func_Show_Reward(paid, no_ad);
  else
    no_ad();
}

void VoxelUISetting::ShowBuildComplete(glm::vec3 position) {
  // The panel opens before the house pays: its record still holds the rewards.
  levelBeforeComplete_ = current_Level;
  // Hides the line an earlier house may have left showing; the experience handler turns it on
  // again if the level moves.
  if (_txt_Complete_Level) _txt_Complete_Level->gameObject()->SetActive(false);
  if (DataAPIController* api = DataAPIController::Instance(); api && _txt_Complete_Reward) {
    const auto builder = api->GetPlayerBuilder();
    // Without a house record the line reads "+0$    +0 exp".
    const ModelInformation* house = builder ? builder->modelInFormation.get() : nullptr;
    const int gold = house ? house->reward_gold : 0;
    const int experience = house ? house->reward_exp : 0;
    _txt_Complete_Reward->text = "+" + std::to_string(gold) + "$    +" + std::to_string(experience) + " exp";
  }
  // Opening an open panel announces nothing: the listeners hear one opening
  // and one closing per panel shown.
  const bool wasOpen = buildCompleteOpen;
  buildCompleteOpen = true;
  if (!wasOpen) {
    engine::Audio::Play("complete");
    E_OnShow_CompleteBuild.Invoke();
  }
  if (buildCompletePanel_) buildCompletePanel_->SetActive(true);
  if (cameraEffect) {
    // Placed before it is switched on, so the effect does not start at the previous house.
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
    // Cleared before the panel check, so a panel that was closed in the meantime does not leave
    // later taps ignored.
    hud->continuePending_ = false;
    if (!hud->buildCompletePanel_ || !hud->buildCompletePanel_->activeSelf()) return;
    if (hud->cameraEffect) hud->cameraEffect->SetActive(false);
    hud->buildCompletePanel_->SetActive(false);
    // Lowered before the event, so a listener that reads it already sees the panel as closed.
    hud->buildCompleteOpen = false;
    E_OnShow_CompleteBuild.Invoke();
  };
  if (AdsControl* ads = AdsControl::Instance())
    ads->Show_Interstitial(continuation);
  else
    continuation();
}

}  // namespace tombeck
