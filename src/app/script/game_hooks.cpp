#include "app/script/game_hooks.h"

#include <cstdio>

#include "engine/ads/ads_script.h"
#include "engine/analytics/analytics.h"
#include "engine/engine.h"
#include "game/building/voxel_build_mode.h"
#include "voxel/first_person_controller.h"
#include "voxel/voxel_definition.h"
#include "voxel/voxel_world.h"

namespace app {
namespace {

voxel::FirstPersonController& Player() {
  auto* player = engine::FindObjectOfType<voxel::FirstPersonController>();
  if (!player) throw ScriptError("there is no first-person player in this scene");
  return *player;
}

// The ad functions answer with an error text, where empty means success; this turns the other
// answers into the exception the runner handles.
void Check(const std::string& error) {
  if (!error.empty()) throw ScriptError(error);
}

}  // namespace

ScriptHooks GameScriptHooks() {
  ScriptHooks hooks;
  hooks.lookAt = [](glm::vec3 point) { Player().LookAt(point); };
  hooks.lookAtNext = [] {
    auto* mode = engine::FindObjectOfType<tombeck::VoxelBuildMode>();
    engine::GameObject* cube = mode ? mode->_OutlineCube.Get() : nullptr;
    if (!cube || !cube->activeInHierarchy()) throw ScriptError("no cell is waiting to be built");
    Player().LookAt(cube->transform()->position());
  };
  hooks.playerPose = [] {
    const voxel::FirstPersonController& player = Player();
    const glm::vec3 feet = player.feet(), eye = player.cameraPosition(), ahead = player.cameraForward();
    char text[256];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f yaw %.1f pitch %.1f camera %.2f %.2f %.2f forward %.3f %.3f %.3f",
                  static_cast<double>(feet.x), static_cast<double>(feet.y), static_cast<double>(feet.z),
                  static_cast<double>(player.yaw), static_cast<double>(player.pitch), static_cast<double>(eye.x),
                  static_cast<double>(eye.y), static_cast<double>(eye.z), static_cast<double>(ahead.x),
                  static_cast<double>(ahead.y), static_cast<double>(ahead.z));
    return std::string(text);
  };
  hooks.moveTo = [](glm::vec3 feet) { Player().Teleport(feet); };
  hooks.voxelName = [](glm::ivec3 cell) -> std::string {
    auto* world = engine::FindObjectOfType<voxel::VoxelWorld>();
    if (!world) throw ScriptError("there is no voxel world in this scene");
    const voxel::VoxelSample sample = world->Sample(cell);
    if (sample.content == voxel::VoxelContent::Empty) return "empty";
    if (sample.content == voxel::VoxelContent::Hole) return "hole";
    return sample.type ? sample.type->name : "solid";
  };
  hooks.eventsJsonl = [] {
    std::string text;
    for (const auto& e : engine::analytics::Analytics::RecentEvents()) text += engine::analytics::ToJsonLine(e) + "\n";
    return text;
  };
  hooks.adsFill = [](bool on) { Check(engine::ads::AdsFill(on)); };
  hooks.adsClose = [] { Check(engine::ads::AdsClose()); };
  hooks.adsReward = [] { Check(engine::ads::AdsReward()); };
  return hooks;
}

}  // namespace app
