// The gates build mode puts into the character controllers and the default
// HUD: speed, look, aim, water, the per-step preview update, the fire press.
#include <gtest/gtest.h>

#include "build_fixture.h"
#include "game/building/build_third_person_control.h"
#include "game/building/build_voxel_hud.h"

namespace {

using buildtest::BuildFixture;

// Each test runs the started scene, switches build mode on or off, steps the clock and reads the
// state the controller or HUD is left in. SetUp leaves the player standing in normal mode, so a
// test first records the ordinary behaviour and then what the gate changes. The tests share the
// fixture's control, mode, input and world, and most gates show only after a tick.
class GatesTest : public BuildFixture {
 protected:
  void SetUp() override {
    BuildFixture::SetUp();
    Start();
    Tick(10);  // the player lands on the ground
  }
  // Raises the mode's own event instead of setting a flag, so the tests depend on the same
  // subscribers as the game does.
  void EnterBuildMode() { mode->E_OnBuildMode.Invoke(); }
  void LeaveBuildMode() { mode->E_OnNormalMode.Invoke(); }
  // Water from the feet to above the head around the player.
  void Flood() {
    // The offsets are 0.2, 1.2 and 2.2 above the feet. With feet at 4.5, on top of a block centred
    // at 4, the points 4.7, 5.7 and 6.7 fall in the cells centred at 5, 6 and 7; without the 0.2
    // the points would lie on cell boundaries.
    const glm::vec3 feet = control->feet();
    for (int y = 0; y < 3; ++y)
      world->VoxelPlace(feet + glm::vec3(0, y + 0.2f, 0), world->GetVoxelDefinition("Water"), false, voxel::kWhite, 1,
                        0, false);
  }
};

TEST_F(GatesTest, BuildModeRunsInEveryState) {
  control->isCrouched = true;
  Tick(3);
  EXPECT_FLOAT_EQ(control->lastMoveSpeed(), control->walkSpeed * 0.75f);
  EnterBuildMode();
  Tick(3);
  EXPECT_FLOAT_EQ(control->lastMoveSpeed(), control->runSpeed);
  // isCrouched is still set here, so run speed has to win over crouching and flying together.
  control->SetFlying(true);
  Tick(3);
  EXPECT_FLOAT_EQ(control->lastMoveSpeed(), control->runSpeed);
}

TEST_F(GatesTest, BuildModeFreezesTheLook) {
  input->mouseX = 3;
  Tick();
  const float turned = control->yaw;
  // A turn must happen first, or the frozen yaw below would prove nothing. mouseX stays at 3 for
  // the whole test, so only the mode decides whether the yaw moves.
  EXPECT_NE(turned, 0);
  EnterBuildMode();
  Tick(5);
  EXPECT_EQ(control->yaw, turned);
  LeaveBuildMode();
  Tick();
  EXPECT_NE(control->yaw, turned);
}

TEST_F(GatesTest, BuildModeAimsFromTheViewCentreEvenInFreeCursorMode) {
  control->SetFreeMode(true);
  // A cursor near the corner gives a ray clearly different from the centre one, so the two aiming
  // rules cannot be confused.
  input->screenPos = {10, 10, 0};
  const voxel::Ray corner = camera->ScreenPointToRay(input->screenPos);
  EXPECT_EQ(control->GetAimRay().direction, corner.direction);
  EnterBuildMode();
  Tick();  // the camera takes the build pose
  const voxel::Ray centre = camera->ViewportPointToRay({0.5f, 0.5f});
  EXPECT_EQ(control->GetAimRay().direction, centre.direction);
  // No tick follows, so the camera has not moved and the centre ray taken above is still the right
  // one to compare with.
  control->StartCameraSwitch(1);
  EXPECT_EQ(control->GetAimRay().direction, centre.direction);
}

TEST_F(GatesTest, NeverInWaterInBuildMode) {
  auto* overlay = engine_->CreateGameObject("Underwater");
  // Starts hidden, so the overlay can be found active later only if the controller showed it.
  overlay->SetActive(false);
  control->underwaterPanel = overlay;
  int splashes = 0;
  world->OnSound.Add([&](const std::string& name, glm::vec3) { splashes += name == control->splashSound ? 1 : 0; });
  Flood();
  Tick();
  ASSERT_TRUE(control->isInWater);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_EQ(splashes, 1);
  // The water stays where it is. Only the mode clears isInWater, and leaving the mode then counts
  // as entering the water anew, hence the second splash.
  EnterBuildMode();
  Tick();
  EXPECT_FALSE(control->isInWater);
  EXPECT_FALSE(overlay->activeSelf());
  LeaveBuildMode();
  Tick();
  EXPECT_TRUE(control->isInWater);
  EXPECT_EQ(splashes, 2) << "ending build mode in water splashes";
}

TEST_F(GatesTest, PreviewUpdateIsRaisedOnEveryGroundStepWhilePreviewing) {
  int raised = 0;
  mode->E_OnBuildModeUpdate.Add([&] { ++raised; });
  TickSeconds(0.2);
  EXPECT_EQ(raised, 0) << "not previewing";
  mode->IsPreviewMode = true;
  TickSeconds(1);
  // 1 s / 0.02 s gives 50 steps; the tolerance of 1 allows for a step falling just inside or
  // outside the interval.
  EXPECT_NEAR(raised, 50, 1) << "one per 0.02 s physics step, standing still";
  control->SetFlying(true);
  const int before = raised;
  TickSeconds(0.5);
  EXPECT_EQ(raised, before) << "flying takes no ground step";
}

TEST_F(GatesTest, FirePressCancelsAPreviewInsteadOfHitting) {
  control->modelBuildPreview = true;  // a preview opened by the shop
  const float lastHit = control->lastHitButtonPressed;
  input->pressNext = {voxel::InputButton::Fire};
  Tick();
  EXPECT_FALSE(control->modelBuildPreview);
  EXPECT_EQ(control->lastHitButtonPressed, lastHit) << "the press was consumed";
  EXPECT_GT(control->nextHitAllowed, engine::Time::time());
  input->pressNext = {voxel::InputButton::Fire};
  // nextHitAllowed was still ahead of the clock after the cancelling press, so time has to pass
  // before the final press can count as a hit.
  TickSeconds(0.6);
  input->pressNext = {voxel::InputButton::Fire};
  Tick();
  EXPECT_NE(control->lastHitButtonPressed, lastHit) << "without a preview the press hits";
}

TEST_F(GatesTest, ThirdPersonControllerSharesTheWaterAndStepGates) {
  // The fixture's own controller would raise the same event on its ground steps and spoil the
  // count of 0.5 / 0.02 = 25.
  control->SetEnabled(false);
  auto* go = engine_->CreateGameObject("ThirdPerson");
  go->transform()->SetPosition({4, 4.5f, 0});
  auto* third = go->AddComponent<tombeck::BuildThirdPersonControl>();
  third->SetWorld(world);
  Tick(10);
  int raised = 0;
  mode->E_OnBuildModeUpdate.Add([&] { ++raised; });
  mode->IsPreviewMode = true;
  TickSeconds(0.5);
  EXPECT_NEAR(raised, 25, 1);
  EXPECT_TRUE(third->IsWaterAllowed());
  EnterBuildMode();
  // Asked without a tick in between: the answer follows the mode at once.
  EXPECT_FALSE(third->IsWaterAllowed());
}

TEST_F(GatesTest, DefaultHudHidesInventoryForTheShopAndMarkerForTheCompletePanel) {
  auto* hudGo = engine_->CreateGameObject("VoxelHud");
  auto* voxelHud = hudGo->AddComponent<tombeck::BuildVoxelHud>();
  Tick();
  ASSERT_TRUE(voxelHud->ArrItemSelect_);
  voxelHud->ShowInventory(true);
  tombeck::BuildHud::E_OnShow_GeneralShop.Invoke();  // opening
  EXPECT_FALSE(voxelHud->IsInventoryVisible());
  // Shown again because opening and closing raise the same event; a handler that toggled would
  // pass the first check and fail one of the two.
  voxelHud->ShowInventory(true);
  tombeck::BuildHud::E_OnShow_GeneralShop.Invoke();  // closing hides it as well
  EXPECT_FALSE(voxelHud->IsInventoryVisible());

  // The HUD marks its panel open or closed before each raise; the marker
  // follows that state, so a raise too many changes nothing.
  hud->buildCompleteOpen = true;
  tombeck::BuildHud::E_OnShow_CompleteBuild.Invoke();
  EXPECT_TRUE(voxelHud->isShowBuildComplete);
  EXPECT_FALSE(voxelHud->ArrItemSelect_->activeSelf());
  tombeck::BuildHud::E_OnShow_CompleteBuild.Invoke();
  EXPECT_TRUE(voxelHud->isShowBuildComplete);
  hud->buildCompleteOpen = false;
  tombeck::BuildHud::E_OnShow_CompleteBuild.Invoke();
  EXPECT_FALSE(voxelHud->isShowBuildComplete);
  EXPECT_TRUE(voxelHud->ArrItemSelect_->activeSelf());

  // The event is static and outlives the HUD object, so the component has to unsubscribe when
  // destroyed, or a later raise would call into a dead object. The tick lets the destruction take
  // place.
  engine::Destroy(hudGo);
  Tick();
  EXPECT_FALSE(tombeck::BuildHud::E_OnShow_CompleteBuild.HasListeners());
}

}  // namespace
