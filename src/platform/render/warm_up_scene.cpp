/*
 * Builds a tiny scene and a short interface list that between them touch many kinds of drawing.
 * WarmUpScene fills the four layers of a chunk mesh with cubes and adds two loose meshes, a cell
 * outline and the crosshair. WarmUpItems adds a plain rectangle, two built-in sprites and a label.
 * Both only assemble data; neither makes a GL call.
 */
#include "platform/render/warm_up_scene.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace {

// A unit cube's six faces, wound counter-clockwise seen from outside.
voxel::SubMesh Cube(voxel::Color32 color, std::uint8_t look = 0) {
  struct Face {
    glm::ivec3 normal;
    glm::vec3 corners[4];
  };
  static const Face kFaces[] = {
      {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
      {{-1, 0, 0}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}},
      {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},
      {{0, -1, 0}, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}}},
      {{0, 0, 1}, {{1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}}},
      {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
  };
  voxel::SubMesh mesh;
  // Each face gets its own four vertices, 24 in all, because a corner shared by three faces needs
  // three different normals.
  for (const Face& face : kFaces)
    for (const glm::vec3& p : face.corners) {
      voxel::MeshVertex v{};
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.nx = static_cast<std::int8_t>(face.normal.x);
      v.ny = static_cast<std::int8_t>(face.normal.y);
      v.nz = static_cast<std::int8_t>(face.normal.z);
      v.ao = 3;
      v.color = color;
      v.light = 15;
      v.torchLight = 8;
      v.look = look;
      mesh.vertices.push_back(v);
    }
  return mesh;
}

}  // namespace

RenderScene WarmUpScene(float aspect) {
  auto chunk = std::make_shared<voxel::ChunkMesh>();
  chunk->opaque = Cube({200, 180, 160});
  chunk->cutout = Cube({90, 160, 60}, voxel::MeshVertexLook::kOwnCorner);
  chunk->transparent = Cube({220, 240, 255, 120});
  chunk->water = Cube({60, 110, 200, 160});
  // One mesh shared by both entries below, which differ in transform, tint and final flag: the
  // first is opaque white, the second has alpha 0.5.
  auto block = std::make_shared<voxel::ChunkMesh>();
  block->opaque = Cube({255, 255, 255});

  RenderScene scene;
  scene.world = true;
  scene.chunks.push_back({voxel::ChunkCoord{0}, chunk});
  // The eye stands in front of the cube at negative z and a little above it, looking at its
  // centre, so the cube lies in view.
  scene.view = glm::lookAt(glm::vec3(0.5f, 1.5f, -2.5f), glm::vec3(0.5f), glm::vec3(0, 1, 0));
  // The aspect must not be zero, as the projection divides by it.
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
  // This sprite has a border, so it is drawn as nine slices.
  items[1].sprite = "rounded";
  items[2].screenRect = box;
  items[2].sprite = "circle";
  items[2].fillMethod = engine::FillMethod::Radial360;
  items[2].fillAmount = 0.4f;
  // The clip differs from the previous item's, which forces a new batch with the scissor test on.
  items[2].clip = box;
  items[3].kind = engine::UiDrawItem::Kind::Text;
  items[3].screenRect = box;
  items[3].text = "Tombeck 0123456789";
  // Drawing this label makes the pass request a font atlas for size 20.
  items[3].fontSize = 20;
  return items;
}

}  // namespace platform
