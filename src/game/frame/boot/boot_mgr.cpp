/*
 * Runs the boot sequence as nested completion callbacks: Start caps the screen and loads the
 * player data and config, AdsInit reads the player record that load provides, and InitRemoteConfig
 * puts an interstitial ahead of the scene load. Need looks up each manager only when its step
 * runs, so a missing one throws from inside that callback. The lambdas capture this, so the object
 * must stay alive until the last step that uses it.
 */
#include "game/frame/boot/boot_mgr.h"

#include <cstdint>
#include <stdexcept>

#include "engine/application.h"
#include "game/config/config_mgr.h"
#include "game/data/data_api_controller.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "game/services/ads_control.h"
#include "game/services/remote_controller.h"

namespace tombeck {
namespace {

// The singleton's own accessor logs "<Class> == null."; the chain then ends here.
template <class T>
T& Need(const char* name) {
  T* manager = T::Instance();
  if (!manager) throw std::runtime_error(std::string("BootMgr: the boot chain needs ") + name + ", which is missing");
  return *manager;
}

}  // namespace

glm::ivec2 BootMgr::CappedResolution(int width, int height) {
  if (height <= kMaxHeight) return {width, height};
  // The product is taken in 64 bits so a large width cannot overflow int; 2560x1440 gives 2560 *
  // 720 / 1440 = 1280.
  const auto scaled = static_cast<std::int64_t>(width) * kMaxHeight / height;
  return {static_cast<int>(scaled), kMaxHeight};
}

void BootMgr::SetResolution() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  if (height <= kMaxHeight) return;
  const glm::ivec2 capped = CappedResolution(width, height);
  engine::Screen::SetResolution(capped.x, capped.y, true);
}

void BootMgr::Start() {
  if (instance().Get() != this) return;  // a copy on its way out
  SetResolution();
  engine::Application::SetTargetFrameRate(kFrameRate);
  Need<DataAPIController>("DataAPIController").InitData([this] {
    Need<ConfigMgr>("ConfigMgr").Init([this] { AdsInit(); });
  });
}

void BootMgr::AdsInit() {
  const auto info = Need<DataAPIController>("DataAPIController").GetPlayerInfo();
  if (!info) throw std::runtime_error("BootMgr: the player document has no settings record (info)");
  Need<AdsControl>("AdsControl").Init(info->removeads, [this] { InitRemoteConfig(); });
}

void BootMgr::InitRemoteConfig() {
  Need<AdsControl>("AdsControl").Show_Interstitial([] {
    auto& loading = Need<LoadingSceneMgr>("LoadingSceneMgr");
    // Started on the loader, so the routine belongs to that component and not to this one.
    loading.StartCoroutine(loading.LoadSceneByIndexProgress(kStartScene));
    Need<RemoteController>("RemoteController").Initilize();
  });
}

}  // namespace tombeck
