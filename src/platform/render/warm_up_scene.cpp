/*
 * Builds a small made-up scene and a short interface list that between them use many kinds of
 * drawing: opaque, cutout, transparent and water quads, free-standing meshes, an outline, a
 * crosshair, sprites, a partial fill, a clip and text. Cube supplies the geometry for the chunk
 * and the block.
 */
#include "platform/render/warm_up_scene.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace {

// The six faces of the cell at the origin in quads of `form` (a plant's
// two cards for Plant).
voxel::SubMesh Cube(voxel::Color32 color, voxel::QuadForm form = voxel::QuadForm::Face) {
  voxel::SubMesh mesh;
  // The vertex shader picks a plant card's diagonal from the lowest bit of the face, so faces 0
  // and 1 give both cards.
  const int faces = form == voxel::QuadForm::Plant ? 2 : 6;
  for (int face = 0; face < faces; ++face)
    mesh.quads.push_back({voxel::PackPlace(0, 0, 0), voxel::PackShape(1, 1, face, form, 2), color.Packed(),
                          voxel::PackLit(15, 0, 8, voxel::kOpenShades)});
  return mesh;
}

}  // namespace

RenderScene WarmUpScene(float aspect) {
  auto chunk = std::make_shared<voxel::ChunkMesh>();
  chunk->opaque = Cube({200, 180, 160});
  // Torch quads join the plain faces in one submesh, so a single mesh mixes two quad forms.
  for (const voxel::PackedQuad& q : Cube({255, 204, 96}, voxel::QuadForm::Torch).quads)
    chunk->opaque.quads.push_back(q);
  chunk->cutout = Cube({90, 160, 60}, voxel::QuadForm::Plant);
  chunk->transparent = Cube({220, 240, 255, 120});
  chunk->water = Cube({60, 110, 200, 160});
  auto block = std::make_shared<voxel::ChunkMesh>();
  block->opaque = Cube({255, 255, 255});

  RenderScene scene;
  scene.world = true;
  scene.chunks.push_back({voxel::ChunkCoord{0}, chunk});
  // The eye is about 3.2 units from its target, well between the planes at 0.1 and 100, so the
  // cell at the origin is in view.
  scene.view = glm::lookAt(glm::vec3(0.5f, 1.5f, -2.5f), glm::vec3(0.5f), glm::vec3(0, 1, 0));
  scene.projection = glm::perspective(glm::radians(60.0f), aspect, 0.1f, 100.0f);
  scene.meshes.push_back({block, glm::translate(glm::mat4(1), glm::vec3(0.2f)), glm::vec4(1), false});
  scene.meshes.push_back({block, glm::mat4(1), glm::vec4(0.3f, 0.9f, 0.4f, 0.5f), true});
  scene.outlineCell = voxel::Cell{0};
  scene.crosshair = true;
  return scene;
}

std::vector<engine::UiDrawItem> WarmUpItems(glm::vec2 screen) {
  // The middle half of the screen each way: 800 by 600 gives (200, 150) to (600, 450).
  const engine::UiRect box{screen * 0.25f, screen * 0.75f};
  std::vector<engine::UiDrawItem> items(4);
  items[0].screenRect = box;
  items[0].color = glm::vec4(0.1f, 0.2f, 0.6f, 0.8f);
  items[1].screenRect = box;
  items[1].sprite = "rounded";
  items[2].screenRect = box;
  items[2].sprite = "circle";
  items[2].fillMethod = engine::FillMethod::Radial360;
  // Must stay below 1, as the interface shader skips its fill branch for a full amount.
  items[2].fillAmount = 0.4f;
  items[2].clip = box;
  items[3].kind = engine::UiDrawItem::Kind::Text;
  items[3].screenRect = box;
  items[3].text = "Tombeck 0123456789";
  items[3].fontSize = 20;
  return items;
}

}  // namespace platform
