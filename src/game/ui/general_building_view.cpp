/*
 * Runs the house shop: fills a list from the house table, previews the selected row and drives
 * build mode to place that house. A click on an item moves numberNowClick, which the highlight,
 * the stored choice and DoBuild then follow. OnClick_Model opens the preview in the world;
 * OnClick_Build confirms it with a second DoBuild, and OnClick_Cancel drops it. Exit, build and
 * cancel wait in AfterInterstitial, which goes on only if the shop still exists and is active.
 */
#include "game/ui/general_building_view.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_copy.h"
#include "game/building/build_character_control.h"
#include "game/building/build_hud.h"
#include "game/building/construction_state.h"
#include "game/building/voxel_build_mode.h"
#include "game/config/config_mgr.h"
#include "game/data/data_api_controller.h"
#include "game/services/ads_control.h"
#include "voxel/voxel_camera.h"

namespace tombeck {
namespace {

// Null when there is no ConfigMgr or no house table yet. The result points into the table itself,
// so callers fetch it anew instead of keeping it.
const std::vector<std::shared_ptr<ConfigHouseRecord>>* Houses() {
  ConfigMgr* config = ConfigMgr::Instance();
  if (!config || !config->_ConfigHouse()) return nullptr;
  return &config->_ConfigHouse()->GetAllRecord();
}

// Any index outside the table gives null, including the initial -1 of numberNowClick, so callers
// test the pointer and not the range.
const ConfigHouseRecord* House(int k) {
  const auto* rows = Houses();
  if (!rows || k < 0 || k >= static_cast<int>(rows->size())) return nullptr;
  return (*rows)[k].get();
}

void Wire(engine::Button* button, GeneralBuildingView* view, void (GeneralBuildingView::*handler)()) {
  if (button) button->onClick.Add([view, handler] { (view->*handler)(); });
}

}  // namespace

// Runs `then` on the shop after the interstitial step. Presses of exit, build
// or cancel while a step runs are ignored, so the shop closes (and announces
// it) once.
void GeneralBuildingView::AfterInterstitial(std::function<void(GeneralBuildingView&)> then) {
  if (leaving_) return;
  leaving_ = true;
  // The step may end after the shop is gone, so the continuation holds a Ref and checks it instead
  // of capturing `this`.
  auto continuation = [self = engine::Ref<GeneralBuildingView>(this), then] {
    GeneralBuildingView* shop = self.Get();
    if (!shop) return;
    // Cleared before the active check, so a shop that was closed in the meantime can still be left
    // after it is opened again.
    shop->leaving_ = false;
    if (shop->gameObject()->activeSelf()) then(*shop);
  };
  if (AdsControl* ads = AdsControl::Instance())
    ads->Show_Interstitial(continuation);
  else
    continuation();
}

void GeneralBuildingView::Start() {
  Wire(btnExit, this, &GeneralBuildingView::OnClick_Exit);
  Wire(btnBuild, this, &GeneralBuildingView::OnClick_Build);
  Wire(btnCancel, this, &GeneralBuildingView::OnClick_Cancel);
  Wire(btnRotate, this, &GeneralBuildingView::OnClick_Rotate);
  Wire(btn_BuildPreview, this, &GeneralBuildingView::OnClick_Model);
}

void GeneralBuildingView::OnEnable() {
  if (panel_Model) panel_Model->SetActive(true);
  if (panel_BuildMode) panel_BuildMode->SetActive(false);
  if (defaultShow) defaultShow->SetActive(false);
}

void GeneralBuildingView::OnDisable() {
  // defaultShow may already be destroyed when the shop is disabled, hence the extra check.
  if (defaultShow && !defaultShow->isDestroyed()) defaultShow->SetActive(true);
  RestoreConstructionStrip();
}

void GeneralBuildingView::OnSetup(engine::Callback /*callBack*/) {
  // The template is the first child, so a second child means the list is built. With an empty
  // table only the template remains, and a later OnSetup tries again.
  if (!transParent || transParent->children().size() > 1) return;
  const auto* rows = Houses();
  if (!rows || rows->empty() || !model_template) return;
  for (int k = 0; k < static_cast<int>(rows->size()); ++k) {
    const ConfigHouseRecord& row = *(*rows)[k];
    engine::GameObject* item = CopyWidgetTree(*model_template, transParent);
    item->SetName(kItemPrefix + std::to_string(k));
    // The template is kept inactive, so its copy has to be switched on.
    item->SetActive(true);
    const auto& children = item->transform()->children();
    if (!children.empty())
      if (auto* icon = children.front()->gameObject()->GetComponent<engine::Image>()) icon->sprite = row.SpriteIcon();
    if (auto* label = item->GetComponentInChildren<engine::Text>(true)) label->text = row.Name();
    if (auto* button = item->GetComponent<engine::Button>()) button->onClick.Add([this, k] { OnClick_Item(k); });
  }
  // Set before ShowPreview, whose highlight reads it. Nothing is stored yet for this default row;
  // OnClick_Model does that.
  numberNowClick = 0;
  ShowPreview(0);
}

// Picture and rewards come from `k` but the highlight from numberNowClick, so callers set the
// field first. A row with 50 EXP and 200 gold shows "50exp" and "200$".
void GeneralBuildingView::ShowPreview(int k) {
  const ConfigHouseRecord* row = House(k);
  if (!row) return;
  if (m_Preview_Image) m_Preview_Image->sprite = row->SpriteIcon();
  if (m_Preview_Reward_Exp) m_Preview_Reward_Exp->text = std::to_string(row->EXP()) + "exp";
  if (m_Preview_Reward_Gold) m_Preview_Reward_Gold->text = std::to_string(row->Gold()) + "$";
  HighlightChosen();
}

// The row shown on the right stands out in the list.
void GeneralBuildingView::HighlightChosen() {
  if (!transParent) return;
  for (engine::Transform* child : transParent->children()) {
    engine::GameObject* item = child->gameObject();
    if (item == model_template) continue;
    auto* background = item->GetComponent<engine::Image>();
    if (!background) continue;
    // Items are matched by the name OnSetup gave them: with numberNowClick 2, "HouseItem_2" gets
    // the chosen colour and the others go back to itemColor.
    background->color = item->name() == kItemPrefix + std::to_string(numberNowClick) ? itemChosenColor : itemColor;
  }
}

// Writes row k into the stored house record, unless a house is under
// construction: that record is the one its completion pays from, and a
// house chosen meanwhile is only the next one.
void GeneralBuildingView::StoreChoice(int k) {
  const ConfigHouseRecord* row = House(k);
  DataAPIController* api = DataAPIController::Instance();
  if (!row || !api) return;
  const auto builder = api->GetPlayerBuilder();
  if (IsConstructionUnderWay(*builder)) return;
  if (!builder->modelInFormation) builder->modelInFormation = std::make_shared<ModelInformation>();
  ModelInformation& info = *builder->modelInFormation;
  // A choice that is already stored in full is not written again.
  if (info.id == row->ID() && info.name == row->Name() && info.price == row->Price() &&
      info.reward_gold == row->Gold() && info.reward_exp == row->EXP())
    return;
  info.id = row->ID();
  info.name = row->Name();
  info.price = row->Price();
  info.reward_gold = row->Gold();
  info.reward_exp = row->EXP();
  api->UpdatePlayerBuilder(builder);
}

void GeneralBuildingView::OnClick_Item(int k) {
  // The selection is frozen in build mode, because the confirming DoBuild uses numberNowClick and
  // would otherwise get another house than the one previewed.
  if (VoxelBuildMode::IsBuildMode()) return;
  if (!House(k)) return;
  // StoreChoice may decline while a house is under construction; the selection and preview move on
  // all the same.
  StoreChoice(k);
  numberNowClick = k;
  ShowPreview(k);
}

// Caches the player and its camera on first use. The result depends on the player alone; a missing
// camera is looked for again on the next call.
bool GeneralBuildingView::FindPlayer() {
  if (!tranPlayer)
    if (BuildCharacterControl* control = BuildCharacterControl::Instance()) tranPlayer = control->transform();
  if (tranPlayer && !m_Camera) m_Camera = tranPlayer->gameObject()->GetComponentInChildren<voxel::VoxelCamera>(true);
  return tranPlayer != nullptr;
}

void GeneralBuildingView::CallDoBuild() {
  BuildCharacterControl* control = BuildCharacterControl::Instance();
  if (!control || !FindPlayer()) return;
  // Position and direction are read at the moment of the call, so the confirming press passes
  // where the player stands then.
  control->DoBuild(tranPlayer->position(), tranPlayer->forward(), glm::vec3(0), numberNowClick);
}

void GeneralBuildingView::OnClick_Model() {
  VoxelBuildMode* mode = VoxelBuildMode::Instance();
  if (!mode) return;
  // The house previewed is the house built and paid for: the selection shown
  // (row 0 at first, or a row chosen before an earlier house was finished)
  // need not be in the stored record yet.
  StoreChoice(numberNowClick);
  // Set before the event, so its listeners already find preview mode on. DoBuild comes last, once
  // the panels have changed over.
  mode->IsPreviewMode = true;
  mode->E_OnBuildMode.Invoke();
  if (panel_Model) panel_Model->SetActive(false);
  if (panel_BuildMode) panel_BuildMode->SetActive(true);
  HideConstructionStrip();
  CallDoBuild();
}

void GeneralBuildingView::HideConstructionStrip() {
  VoxelBuildMode* mode = VoxelBuildMode::Instance();
  engine::GameObject* strip = mode ? mode->_buildOption.Get() : nullptr;
  // Only a strip that was showing is remembered, so RestoreConstructionStrip cannot bring up one
  // that was hidden for another reason.
  if (!strip || !strip->activeSelf()) return;
  strip->SetActive(false);
  hiddenStrip_ = strip;
}

void GeneralBuildingView::RestoreConstructionStrip() {
  // Taking the pointer and clearing it in one step makes a second call do nothing.
  engine::GameObject* strip = std::exchange(hiddenStrip_, nullptr);
  if (!strip || strip->isDestroyed()) return;
  DataAPIController* api = DataAPIController::Instance();
  // The house may have been finished while the strip was away; then it stays hidden.
  if (api && IsConstructionUnderWay(*api->GetPlayerBuilder())) strip->SetActive(true);
}

void GeneralBuildingView::OnClick_Rotate() {
  if (BuildCharacterControl* control = BuildCharacterControl::Instance()) control->RotatePreview();
}

void GeneralBuildingView::OnClick_Build() {
  VoxelBuildMode* mode = VoxelBuildMode::Instance();
  if (!mode) return;
  // Checked before the interstitial step, so a refused press shows no ad and does not block the
  // other buttons.
  if (!mode->IsCanBuild()) {
    // A taken site: the red preview says why, the press is heard refused.
    engine::Button::AnswerWith(kRefusalSound);
    return;
  }
  AfterInterstitial([](GeneralBuildingView& shop) {
    // Looked up again, since the mode may have gone while the step ran. The row number is set and
    // preview mode switched off before DoBuild, and DoBuild runs before the shop is disabled, so
    // OnDisable decides about the strip from the state after building.
    VoxelBuildMode* m = VoxelBuildMode::Instance();
    if (m) {
      m->NumberModelNowBuild = shop.numberNowClick;
      m->IsPreviewMode = false;
    }
    shop.CallDoBuild();
    shop.gameObject()->SetActive(false);
    if (m) m->E_OnNormalMode.Invoke();
    if (BuildHud::E_OnShow_GeneralShop.HasListeners()) BuildHud::E_OnShow_GeneralShop.Invoke();
  });
}

void GeneralBuildingView::OnClick_Cancel() {
  AfterInterstitial([](GeneralBuildingView& shop) {
    if (BuildCharacterControl* control = BuildCharacterControl::Instance()) control->ModelPreviewCancel();
    shop.gameObject()->SetActive(false);
    VoxelBuildMode* m = VoxelBuildMode::Instance();
    if (m) m->E_OnNormalMode.Invoke();
    if (BuildHud::E_OnShow_GeneralShop.HasListeners()) BuildHud::E_OnShow_GeneralShop.Invoke();
    // Cleared after the events here, whereas the build path clears it before DoBuild; listeners
    // that read the flag depend on this order.
    if (m) m->IsPreviewMode = false;
  });
}

void GeneralBuildingView::OnClick_Exit() {
  AfterInterstitial([](GeneralBuildingView& shop) { shop.Close(); });
}

void GeneralBuildingView::Close() {
  // Deactivating first means listeners of the event find the shop already closed, with defaultShow
  // visible again.
  gameObject()->SetActive(false);
  if (BuildHud::E_OnShow_GeneralShop.HasListeners()) BuildHud::E_OnShow_GeneralShop.Invoke();
}

}  // namespace tombeck
