#include "game/ui/start_view.h"

#include <string>

#include "engine/application.h"
#include "engine/ui/button.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "game/services/analytics_mgr.h"
#include "game/services/utilities_script.h"
#include "game/ui/view_mgr.h"

namespace tombeck {

void StartView::Start() {
  if (btnStart) btnStart->onClick.Add([this] { OnClick_Start(); });
  if (btnSetting) btnSetting->onClick.Add([this] { OnClick_Setting(); });
  if (btnRate) btnRate->onClick.Add([this] { OnClick_Rate(); });
}

void StartView::OnClick_Start() {
  // The loader lives on the boot object, which outlives this scene, so the
  // routine must run there and not on this view.
  LoadingSceneMgr* loader = LoadingSceneMgr::Instance();
  if (!loader) return;
  loader->StartCoroutine(loader->LoadSceneByIndexProgress(kGameSceneIndex, {}));
}

void StartView::OnClick_Setting() {
  // Switch first, report second: the event must not go out for a switch that threw.
  if (ViewMgr* views = ViewMgr::Instance()) views->SwitchView(ViewIndex::SettingView, nullptr, {});
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_SelectContent("HUD_Start", "Setting");
}

void StartView::OnClick_Rate() {
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_SelectContent("HUD_Start", "Rate");
  engine::Application::OpenURL(std::string(UtilitiesScript::kStorePrefix) + kPackageName);
}

}  // namespace tombeck
