#include "voxel/voxel_camera.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/transform.h"
#include "support/engine_fixture.h"

namespace voxel {
namespace {

struct CameraTest : testsupport::EngineTest {
  VoxelCamera* cam = nullptr;
  void SetUp() override {
    auto* go = engine->CreateGameObject("Camera");
    go->transform()->SetPosition({1, 2, 3});
    go->transform()->SetEulerAngles({20, 30, 0});
    cam = go->AddComponent<VoxelCamera>();
  }
};

TEST_F(CameraTest, ViewportProjectionAndRaysAgree) {
  EXPECT_EQ(VoxelCamera::Main(), cam);
  EXPECT_NEAR(glm::length(cam->ViewportPointToRay({0.5f, 0.5f}).direction - cam->forward()), 0, 1e-5f);
  const glm::vec3 ahead = cam->position() + cam->forward() * 10.0f;
  const glm::vec3 vp = cam->WorldToViewportPoint(ahead);
  EXPECT_NEAR(vp.x, 0.5f, 1e-5f);
  EXPECT_NEAR(vp.y, 0.5f, 1e-5f);
  EXPECT_NEAR(vp.z, 10, 1e-4f);
  EXPECT_LT(cam->WorldToViewportPoint(cam->position() - cam->forward()).z, 0);
  // Right and up on screen are the camera's right and up.
  EXPECT_GT(cam->WorldToViewportPoint(ahead + cam->transform()->right()).x, 0.5f);
  EXPECT_GT(cam->WorldToViewportPoint(ahead + cam->transform()->up()).y, 0.5f);
  // A ray through a point's screen position passes through the point.
  for (glm::vec3 p : {glm::vec3(4, 1, 9), glm::vec3(-2, 5, 12), glm::vec3(6, 0, 6)}) {
    const glm::vec3 s = cam->WorldToScreenPoint(p);
    const Ray r = cam->ScreenPointToRay(s);
    const glm::vec3 to = p - r.origin;
    EXPECT_NEAR(glm::length(glm::cross(to, r.direction)), 0, 1e-3f);
  }
  // The top edge of the view is half the field of view above the centre.
  const glm::vec3 top = cam->ViewportPointToRay({0.5f, 1}).direction;
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top, cam->forward()))), 30, 1e-3f);
}

TEST_F(CameraTest, ViewTestOfBoxes) {
  const glm::vec3 ahead = cam->position() + cam->forward() * 20.0f;
  EXPECT_TRUE(cam->IsInView(ahead - 1.0f, ahead + 1.0f));
  const glm::vec3 behind = cam->position() - cam->forward() * 20.0f;
  EXPECT_FALSE(cam->IsInView(behind - 1.0f, behind + 1.0f));
  const glm::vec3 beyond = cam->position() + cam->forward() * 1000.0f;
  EXPECT_FALSE(cam->IsInView(beyond - 1.0f, beyond + 1.0f));
  // A box around the camera is in view.
  EXPECT_TRUE(cam->IsInView(cam->position() - 8.0f, cam->position() + 8.0f));
}

}  // namespace
}  // namespace voxel
