// The controllers against a small fake world: landing, walls, water, the
// input frame, and the hooks a game uses to gate them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/engine.h"
#include "engine/transform.h"
#include "support/engine_fixture.h"
#include "support/fake_world.h"
#include "voxel/first_person_controller.h"
#include "voxel/third_person_controller.h"
#include "voxel/voxel_player.h"

namespace voxel {
namespace {

// The ground's top face at y = 0.5.
struct GroundWorld : testsupport::FakeWorld {
  // Cells are centred on whole coordinates, so a top ground cell of 0 reaches up to 0.5. The walls
  // below follow the same rule: a cell at x = 3 has its near face at 2.5.
  GroundWorld() { groundTop = 0; }
};

// An input controller whose step plays a script: frame number -> what to press.
class ScriptedInput : public InputController {
 public:
  // May be left empty, in which case no button is pressed. Frames count from 1, so after Tick(n)
  // on a fresh engine the script has last seen frame n.
  std::function<void(ScriptedInput&, long)> step;
  int steps = 0;

 protected:
  void UpdateInputState() override {
    ++steps;
    if (step) step(*this, engine::Time::frameCount());
  }
};

// The gates a game adds, through the hooks.
class GatedController : public FirstPersonController {
 public:
  bool buildMode = false;
  int groundSteps = 0;
  int builds = 0;
  int hits = 0;
  bool consumeFire = false;
  glm::vec3 buildCamPos{0}, buildForward{0};
  int buildModelItems = 0;

  // The base runs in build mode too, so whatever else it does with the input still happens; only
  // the returned speed is replaced.
  float GetInput() override {
    float speed = FirstPersonController::GetInput();
    return buildMode ? runSpeed : speed;
  }
  bool IsLookFrozen() const override { return buildMode; }
  bool IsWaterAllowed() const override { return !buildMode; }
  Ray GetAimRay() const override {
    // Viewport coordinates run from 0 to 1, so this ray goes through the middle of the screen
    // wherever the pointer is. Without a camera the base decides.
    if (buildMode && camera()) return camera()->ViewportPointToRay({0.5f, 0.5f});
    return FirstPersonController::GetAimRay();
  }
  // Reports the flag and clears it in one step, so a single press is swallowed and the next one
  // goes through.
  bool ConsumeFirePress() override { return std::exchange(consumeFire, false); }
  void DoHit(int damage) override {
    ++hits;
    FirstPersonController::DoHit(damage);
  }
  // Records its arguments and does not call the base, unlike DoHit, so a build press leaves the
  // fake world as it was.
  void DoBuild(glm::vec3 camPos, glm::vec3 forward, glm::vec3, int modelItems) override {
    ++builds;
    buildCamPos = camPos;
    buildForward = forward;
    buildModelItems = modelItems;
  }

 protected:
  void OnGroundMovementStep() override { ++groundSteps; }
};

class ControllerTest : public testsupport::EngineTest {
 protected:
  GroundWorld fake;
  ScriptedInput* input = nullptr;

  template <class T = GatedController>
  T* Make(glm::vec3 feet) {
    // The batch stays open until the world query and the input are set, so the controller is fully
    // wired before EndBatch. The object is also moved to its place before the controller is added.
    engine->BeginBatch();
    input = engine->CreateGameObject("Input")->AddComponent<ScriptedInput>();
    auto* go = engine->CreateGameObject("Player");
    go->transform()->SetPosition(feet);
    T* c = go->AddComponent<T>();
    c->SetWorldQuery(&fake);
    c->SetInput(input);
    engine->EndBatch();
    return c;
  }
};

TEST_F(ControllerTest, FallsAndLandsOnTheGround) {
  auto* c = Make({0.2f, 5, 0.3f});
  Tick(120);
  EXPECT_NEAR(c->feet().y, 0.5f, 0.01f);
  EXPECT_TRUE(c->isGrounded);
  EXPECT_NEAR(c->feet().x, 0.2f, 1e-5f);
  // A jump leaves the ground and comes back down.
  input->step = [](ScriptedInput& in, long frame) {
    // The first 120 frames are for landing. The press comes at frame 130 and the Tick(15) below
    // ends at 135, so the height is read about five frames into the jump.
    if (frame == 130) in.PressDown(InputButton::Jump);
  };
  Tick(15);
  EXPECT_GT(c->feet().y, 1.0f);
  Tick(120);
  EXPECT_NEAR(c->feet().y, 0.5f, 0.01f);
}

TEST_F(ControllerTest, DoesNotWalkThroughAWallNorIntoItsCorner) {
  for (int y = 1; y <= 3; ++y)
    for (int z = -3; z <= 3; ++z) fake.Put({3, y, z}, &fake.stone);
  auto* c = Make({0, 0.5f, 0});
  c->yaw = 90;  // facing +x
  input->step = [](ScriptedInput& in, long) { in.verticalAxis = 1; };
  Tick(180);
  // The wall's face is at 2.5, and feet plus radius is the character's edge. The pair of checks
  // demands that it stops before the face but gets within 0.1 of it.
  EXPECT_LE(c->feet().x + c->radius, 2.5f);
  EXPECT_GT(c->feet().x + c->radius, 2.4f);
  // Sliding along the wall still works.
  input->step = [](ScriptedInput& in, long) {
    in.verticalAxis = 1;
    // Facing +x, left is +z, so the forward push is held by the wall while the sideways part must
    // still move the character.
    in.horizontalAxis = -1;
  };
  const float z0 = c->feet().z;
  Tick(30);
  EXPECT_GT(c->feet().z, z0 + 0.5f);
  EXPECT_LE(c->feet().x + c->radius, 2.5f);
}

// Crouch-walking into a one-cell step used to put the eye exactly at the
// step's top: the step's top face edge-on, the lower half of the view the
// block's side at arm's length, as if the eye were in the ground.
TEST_F(ControllerTest, TheCrouchedEyeStaysWellAboveAOneCellStepAndInsideTheBody) {
  for (int z = -3; z <= 3; ++z) fake.Put({2, 1, z}, &fake.stone);  // top face at y = 1.5
  auto* c = Make({0, 0.5f, 0});
  c->yaw = 90;  // facing +x, the step ahead
  input->step = [](ScriptedInput& in, long frame) {
    if (frame == 2) in.PressDown(InputButton::Crouch);
    in.verticalAxis = frame > 2 ? 1.0f : 0.0f;
  };
  const float standing = c->cameraPosition().y - c->feet().y;
  for (int frame = 0; frame < 120; ++frame) {
    Tick(1);
    if (frame < 3) continue;
    ASSERT_TRUE(c->isCrouched);
    const glm::vec3 eye = c->cameraPosition();
    EXPECT_GE(eye.y, 1.5f + 0.25f) << "frame " << frame << ": the step's top stays in sight";
    EXPECT_LT(eye.y, standing + c->feet().y) << "crouching lowers the eye";
    EXPECT_LT(eye.y, c->feet().y + c->height()) << "the eye is inside the crouched body";
    EXPECT_FALSE(fake.Sample(CellOf(eye)).IsSolid()) << "frame " << frame;
  }
  EXPECT_GT(c->feet().x + c->radius, 1.4f) << "it walked up to the step";
  // What the lower half of the view shows at the step: its top, not its side.
  for (const float below : {0.1f, 0.25f, 0.4f}) {
    const Ray ray = c->camera()->ViewportPointToRay({0.5f, below});
    VoxelHitInfo hit;
    ASSERT_TRUE(RayCast(fake, ray.origin, ray.direction, 20, hit)) << below;
    EXPECT_EQ(hit.normal, glm::vec3(0, 1, 0)) << "at " << below << " of the height the view meets a side";
  }
}

// The build view looks from five cells above and behind the player; next to
// a tree it used to look out from inside the leaves.
TEST_F(ControllerTest, ACameraPosedAwayFromTheEyeStaysOutOfBlocks) {
  VoxelDefinition leaves;
  leaves.name = "Leaves";
  leaves.renderType = RenderKind::Transparent;
  engine->BeginBatch();
  input = engine->CreateGameObject("Input")->AddComponent<ScriptedInput>();
  auto* go = engine->CreateGameObject("Player");
  go->transform()->SetPosition({0, 0.5f, 0});
  auto* pivot = engine->CreateGameObject("CameraPivot", go->transform());
  pivot->transform()->SetLocalPosition({0, 5, -5});
  pivot->transform()->SetLocalEulerAngles({20, 0, 0});
  engine->CreateGameObject("Main Camera", pivot->transform())->AddComponent<VoxelCamera>();
  auto* c = go->AddComponent<GatedController>();
  c->SetWorldQuery(&fake);
  c->SetInput(input);
  engine->EndBatch();
  Tick(2);
  const glm::vec3 pose = c->cameraPosition();
  ASSERT_GT(glm::distance(pose, c->feet() + glm::vec3(0, c->eyeHeight, 0)), 6) << "up and behind";

  // A tree's crown around the pose.
  for (int x = -2; x <= 2; ++x)
    for (int y = 5; y <= 8; ++y)
      for (int z = -7; z <= -3; ++z) fake.Put({x, y, z}, &leaves);
  Tick(1);
  const glm::vec3 eye = c->feet() + glm::vec3(0, c->eyeHeight, 0);
  const glm::vec3 at = c->cameraPosition();
  EXPECT_FALSE(fake.Sample(CellOf(at)).IsSolid()) << "the camera is out of the leaves";
  EXPECT_LT(glm::distance(at, eye), glm::distance(pose, eye)) << "brought forward";
  EXPECT_NEAR(glm::length(glm::cross(at - eye, pose - eye)), 0, 1e-3f) << "along the line from the eye";
  VoxelHitInfo hit;
  EXPECT_FALSE(RayCast(fake, eye, glm::normalize(at - eye), glm::distance(at, eye), hit)) << "nothing in between";

  fake.cells.clear();  // the tree is gone: the pose again
  Tick(1);
  EXPECT_NEAR(glm::distance(c->cameraPosition(), pose), 0, 1e-3f);
}

TEST_F(ControllerTest, WaterCheckAndTheGateThatKeepsTheCharacterOutOfWater) {
  for (int x = -2; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int z = -2; z <= 2; ++z) fake.Put({x, y, z}, &fake.water);
  engine->BeginBatch();
  auto* panel = engine->CreateGameObject("Underwater");
  engine->EndBatch();
  auto* c = Make({0, 0.5f, 0});
  c->underwaterPanel = panel;
  Tick(2);
  EXPECT_TRUE(c->isInWater);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_LT(c->camera()->transform()->localPosition().y, c->eyeHeight - 0.5f);  // lowered pivot

  // IsWaterAllowed now returns false. The character has not moved, so what changes below comes
  // from the gate alone.
  c->buildMode = true;
  Tick(2);
  EXPECT_TRUE(c->isSwimming);  // it is in water...
  EXPECT_FALSE(c->isInWater);  // ...but never in water for the controller
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_NEAR(c->camera()->transform()->localPosition().y, c->eyeHeight, 0.05f);
}

TEST_F(ControllerTest, ButtonsAreClearedEachFrameBeforeTheInputStep) {
  input = nullptr;
  auto* c = Make({0, 0.5f, 0});
  input->step = [](ScriptedInput& in, long frame) {
    // Frame 3 is the last one of the Tick(3) below, so the press is still visible when the test
    // looks at it.
    if (frame == 3) in.PressDown(InputButton::Fly);
    in.mouseX = 0;
  };
  Tick(3);
  EXPECT_TRUE(c->isFlying);
  EXPECT_TRUE(input->GetButtonDown(InputButton::Fly));
  const int steps = input->steps;
  Tick(1);
  EXPECT_EQ(input->button(InputButton::Fly).pressState, ButtonState::Idle);
  EXPECT_TRUE(c->isFlying);            // one press toggles once
  EXPECT_EQ(input->steps, steps + 1);  // once per frame, whoever asks first
}

TEST_F(ControllerTest, BuildModeGatesRunSpeedFrozenLookAndAPhysicsStepHook) {
  auto* c = Make({0, 0.5f, 0});
  // Crouching brings the speed down to 0.75 of walking, so the run speed expected later can only
  // come from the build mode override.
  c->isCrouched = true;
  input->step = [](ScriptedInput& in, long) {
    in.mouseX = 5;
    in.verticalAxis = 1;
  };
  Tick(1);
  EXPECT_NE(c->yaw, 0);
  Tick(2);
  EXPECT_FLOAT_EQ(c->lastMoveSpeed(), c->walkSpeed * 0.75f);

  c->buildMode = true;
  const float yaw = c->yaw;
  const int before = c->groundSteps;
  Tick(30);  // half a second: 25 physics steps
  EXPECT_EQ(c->yaw, yaw);
  EXPECT_FLOAT_EQ(c->lastMoveSpeed(), c->runSpeed);
  // Thirty frames at 60 a second are 0.5 s, and at 0.02 s a physics step that makes 25.
  EXPECT_EQ(c->groundSteps - before, 25);
  c->SetFlying(true);
  Tick(30);
  EXPECT_FLOAT_EQ(c->lastMoveSpeed(), c->runSpeed);  // flying too
  EXPECT_EQ(c->groundSteps - before, 25);            // no ground branch while flying
}

TEST_F(ControllerTest, FirePressConsumedDelaysTheNextHitAndBuildGetsTheCamera) {
  engine->BeginBatch();
  auto* player = engine->CreateGameObject("VoxelPlayer")->AddComponent<VoxelPlayer>();
  player->hitDelay = 0.2f;
  engine->EndBatch();
  auto* c = Make({0, 0.5f, 0});
  c->consumeFire = true;
  // Fire is down from frame 5 to frame 49, 45 frames in all. The consumed press pushes the first
  // hit to frames 35 to 37, about half a second later. With a hit delay of 0.2 s, or 12 frames,
  // the second is due at frames 47 to 49, just before the button is let go.
  input->step = [&](ScriptedInput& in, long frame) {
    if (frame == 5) in.PressDown(InputButton::Fire);
    if (frame > 5 && frame < 5 + 45) in.Press(InputButton::Fire);  // held for 0.75 s
    if (frame == 100) in.PressDown(InputButton::Build);
  };
  Tick(5 + 29);  // 0.48 s after the consumed press
  EXPECT_EQ(c->hits, 0);
  Tick(3);
  EXPECT_EQ(c->hits, 1);
  Tick(8);  // less than the hit delay since
  EXPECT_EQ(c->hits, 1);
  Tick(6);
  EXPECT_EQ(c->hits, 2);
  Tick(60);
  EXPECT_EQ(c->builds, 1);
  EXPECT_EQ(c->buildModelItems, -1);
  EXPECT_NEAR(glm::length(c->buildCamPos - c->cameraPosition()), 0, 1e-4f);
  EXPECT_NEAR(glm::length(c->buildForward - c->cameraForward()), 0, 1e-4f);
}

TEST_F(ControllerTest, CrosshairFollowsThePointerInFreeModeExceptWhenTheGameSaysCentre) {
  auto* c = Make({0, 0.5f, 0});
  c->pitch = 60;  // looking down at the ground ahead
  // The pointer rests in the bottom-left corner throughout. The first tick must ignore it, because
  // free mode is still off.
  input->step = [](ScriptedInput& in, long) { in.screenPos = {0, 0, 0}; };
  Tick(1);
  ASSERT_TRUE(c->crosshairOnBlock);
  const Cell centre = c->crosshairHitInfo.cell;
  c->SetFreeMode(true);
  Tick(1);
  EXPECT_NE(c->crosshairHitInfo.cell, centre);  // the bottom-left corner of the screen
  // Free mode stays on; the centre comes back through the GetAimRay override.
  c->buildMode = true;
  Tick(1);
  EXPECT_EQ(c->crosshairHitInfo.cell, centre);
  EXPECT_EQ(c->crosshairHitInfo.normal, glm::vec3(0, 1, 0));
}

TEST_F(ControllerTest, TheCrosshairAndAHitLookThroughPlantsToTheBlockBehind) {
  // The player looks along +z at a wall two cells ahead, over a plant in the
  // cell before it; on the ground at the wall's foot stands another plant.
  auto* c = Make({0, 0.5f, 0});
  c->pitch = 0;
  Tick(1);
  // Cases are laid out relative to the cell holding the camera, so they do not depend on the eye
  // height.
  const Cell eye = CellOf(c->cameraPosition());
  const glm::vec3 ahead = c->cameraForward();
  ASSERT_GT(ahead.z, 0.9f) << "the fixture expects the player to face +z";
  struct Case {
    const char* what;
    std::vector<Cell> plants;
    Cell wall;
  };
  const Case cases[] = {
      {"no plant", {}, eye + Cell(0, 0, 3)},
      {"a plant right before the wall", {eye + Cell(0, 0, 2)}, eye + Cell(0, 0, 3)},
      {"plants all the way", {eye + Cell(0, 0, 1), eye + Cell(0, 0, 2)}, eye + Cell(0, 0, 3)},
  };
  for (const Case& k : cases) {
    fake.cells.clear();
    fake.Put(k.wall, &fake.stone);
    for (Cell p : k.plants) fake.Put(p, &fake.plant);
    // The crosshair is worked out during a frame, so a tick is needed after the cells change and
    // before it is read.
    Tick(1);
    ASSERT_TRUE(c->crosshairOnBlock) << k.what;
    EXPECT_EQ(c->crosshairHitInfo.cell, k.wall) << k.what;
    EXPECT_EQ(c->crosshairHitInfo.normal, glm::vec3(0, 0, -1)) << k.what << ": a build goes before the wall";
    VoxelHitInfo hit;
    // Called directly, with no fire press, so the hit's own search is tested apart from the
    // crosshair's.
    ASSERT_TRUE(c->HitWithDamage(1, hit)) << k.what;
    EXPECT_EQ(hit.cell, k.wall) << k.what << ": the hit wears the wall, not the plant";
  }
}

class CountingThirdPerson : public ThirdPersonController {
 public:
  int groundSteps = 0;

 protected:
  void OnGroundMovementStep() override { ++groundSteps; }
};

TEST_F(ControllerTest, ThirdPersonLandsWalksToATargetAndRaisesTheStepHookOtherwise) {
  auto* c = Make<CountingThirdPerson>({0, 3, 0});
  Tick(60);
  EXPECT_NEAR(c->feet().y, 0.5f, 0.01f);
  // One second holds 50 physics steps, and the count matches exactly, so the hook is raised during
  // the fall as well as on the ground.
  EXPECT_EQ(c->groundSteps, 50);
  c->WalkTo({8, 0.5f, 0});
  Tick(60);
  EXPECT_EQ(c->groundSteps, 50);  // not while walking to the target
  EXPECT_TRUE(c->isWalkingToTarget);
  Tick(60);
  EXPECT_NEAR(c->feet().x, 8, c->arriveDistance + 0.01f);
  EXPECT_FALSE(c->isWalkingToTarget);
  // The count moves again once the target is reached, so the hook is suspended for the walk and
  // not switched off for good.
  EXPECT_GT(c->groundSteps, 50);
}

}  // namespace
}  // namespace voxel
