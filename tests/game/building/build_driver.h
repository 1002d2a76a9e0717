#pragma once
// Plays the house's life the way the player does it through the shop and the
// controls, on a BuildScene: choose a row of the house table, open the
// preview (shop's preview button), confirm it after the interstitial step
// (shop's build button), then aim at the next pending cell and press the
// build control, frame by frame.
#include <algorithm>
#include <memory>

#include "build_fixture.h"
#include "game/config/config_house.h"
#include "game/config/config_tables.h"
#include "game/services/ads_control.h"

namespace buildtest {

class BuildDriver {
 public:
  explicit BuildDriver(BuildScene& f) : f_(f) {}

  // The shop's tap on a house: the row's information in the build record.
  std::shared_ptr<tombeck::ConfigHouseRecord> ChooseRow(int row) {
    auto table = tombeck::LoadTableAsset<tombeck::ConfigHouse>(tombeck::kConfigHousePath);
    if (!table || row >= table->GetLenghtRecord()) return nullptr;
    auto record = table->GetAllRecord()[static_cast<std::size_t>(row)];
    auto builder = f_.api->GetPlayerBuilder();
    auto& info = *builder->modelInFormation;
    info.id = record->ID();
    info.name = record->Name();
    info.price = record->Price();
    info.reward_gold = record->Gold();
    info.reward_exp = record->EXP();
    f_.api->UpdatePlayerBuilder(builder);
    row_ = row;
    return record;
  }

  // The preview button; the preview then follows the crosshair (the view
  // centre) while frames run. Looks at a spot of ground ahead first.
  void OpenPreview(glm::vec3 lookAt) {
    f_.control->LookAt(lookAt);
    f_.mode->IsPreviewMode = true;
    f_.mode->E_OnBuildMode.Invoke();
    f_.control->DoBuild(f_.control->transform()->position(), f_.control->transform()->forward(), glm::vec3(0), row_);
  }

  // The build button: only on a free site, after the interstitial step.
  bool Confirm() {
    if (!f_.mode->IsCanBuild()) return false;
    bool confirmed = false;
    tombeck::AdsControl* ads = tombeck::AdsControl::Instance();
    auto confirm = [&] {
      f_.mode->NumberModelNowBuild = row_;
      f_.mode->IsPreviewMode = false;
      f_.control->DoBuild(f_.control->transform()->position(), f_.control->transform()->forward(), glm::vec3(0), row_);
      f_.mode->E_OnNormalMode.Invoke();
      confirmed = true;
    };
    if (ads)
      ads->Show_Interstitial(confirm);
    else
      confirm();
    return confirmed && f_.control->IsBuildProgress();
  }

  // Aims the view and the touch at the first pending cell and presses the
  // build control for one frame. False when nothing is pending.
  bool TapNext() {
    const auto builder = f_.api->GetPlayerBuilder();
    if (builder->posBuilder.empty()) return false;
    const glm::vec3 cell = builder->posBuilder.front();
    f_.control->LookAt(cell);
    f_.input->screenPos = glm::vec3(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f, 0);
    f_.input->pressNext.push_back(voxel::InputButton::Build);
    f_.Tick();
    return true;
  }

  int row() const { return row_; }

 private:
  BuildScene& f_;
  int row_ = 0;
};

}  // namespace buildtest
