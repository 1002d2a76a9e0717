#include "app/scene_from_world.h"

#include <algorithm>
#include <unordered_set>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/ui/ui_tree.h"
#include "voxel/first_person_controller.h"
#include "voxel/mesh_renderer.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_world.h"

namespace app {

using platform::RenderScene;
using platform::SceneMesh;

float PreviewNightLift(float daylight) {
  // The world shader's sky light: 0.3 + 0.7 × daylight of the open-air light.
  return 1.0f / (0.3f + 0.7f * std::clamp(daylight, 0.0f, 1.0f));
}

RenderScene SceneFromWorld(engine::Engine& engine, const SceneSources& sources) {
  RenderScene scene;
  if (sources.dayFraction) scene.sky = platform::SkyAt(*sources.dayFraction);
  voxel::VoxelWorld* world = voxel::VoxelWorld::Instance();
  voxel::VoxelCamera* camera = voxel::VoxelCamera::Main();
  if (!camera) return scene;
  scene.view = camera->viewMatrix();
  scene.projection = camera->projectionMatrix();

  std::unordered_set<const engine::GameObject*> skip;
  if (world) {
    scene.world = true;
    scene.viewDistance = static_cast<float>(world->settings.viewDistance * voxel::kChunkSize);
    world->map().ForEach([&](voxel::Chunk& chunk) {
      if (engine::GameObject* go = chunk.gameObject.Get()) skip.insert(go);
      if (chunk.mesh) scene.chunks.push_back({chunk.coord(), chunk.mesh});
    });
  }
  if (sources.outlineCube && !sources.outlineCube->isDestroyed() && sources.outlineCube->activeInHierarchy()) {
    scene.outlineCell = voxel::CellOf(sources.outlineCube->transform()->position());
    skip.insert(sources.outlineCube);
  }
  for (voxel::VoxelMeshRenderer* r : engine.FindObjectsOfType<voxel::VoxelMeshRenderer>()) {
    if (!r->isEnabled() || !r->rendererEnabled || !r->mesh || skip.count(r->gameObject())) continue;
    SceneMesh m;
    m.mesh = r->mesh;
    m.model = r->transform()->localToWorldMatrix();
    if (r->sharedMaterial) {
      m.color = r->sharedMaterial->color;
      m.translucent = r->sharedMaterial->transparent;
      if (m.translucent) {
        m.color.a *= r->sharedMaterial->opacity;
        // The see-through preview is lit as the world is; at night that
        // leaves its colour (a taken site's red above all) hard to make out,
        // so it keeps its daylight brightness.
        m.color = glm::vec4(glm::vec3(m.color) * PreviewNightLift(scene.sky.daylight), m.color.a);
      }
    }
    scene.meshes.push_back(std::move(m));
  }
  // The crosshair aims the first-person view; a panel over the middle of the
  // screen (the shop's list, the build-complete panel) takes the taps there,
  // so it is not drawn over it.
  const glm::vec2 centre(static_cast<float>(engine::Screen::width()) * 0.5f,
                         static_cast<float>(engine::Screen::height()) * 0.5f);
  scene.crosshair = engine.FindObjectOfType<voxel::FirstPersonController>() != nullptr && !engine::RaycastTop(centre);
  return scene;
}

}  // namespace app
