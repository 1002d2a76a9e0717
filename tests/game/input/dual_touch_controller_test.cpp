#include "game/input/dual_touch_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"

namespace {

using namespace inputtest;
using voxel::ButtonState;
using voxel::InputButton;

class DualTouchTest : public ControlsFixture {};

TEST_F(DualTouchTest, TouchSequences) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int builds;
    int fires;
    float lookX;  // largest |look delta x|, default gain 0.1
    bool fills;   // the ring filled at some point
  };
  const Case cases[] = {
      {"a quick tap builds once", {D(0, kOpen), H(10), U(0)}, 1, 0, 0, false},
      {"a tap that wobbles by 10 pixels still builds", {D(0, kOpen), M(0, {6, 8}), U(0)}, 1, 0, 0, false},
      {"held 0.4 s and released gives nothing", {D(0, kOpen), H(24), U(0)}, 0, 0, 0, false},
      {"held 0.6 s starts the ring but no hit and no tap", {D(0, kOpen), H(36), U(0)}, 0, 0, 0, true},
      {"travelled 11 pixels: a look drag, never a tap", {D(0, kOpen), M(0, {11, 0}), U(0)}, 0, 0, 1.1f, false},
      {"moved fast once, then held still, never fills", {D(0, kOpen), M(0, {30, 0}), H(100), U(0)}, 0, 0, 3, false},
      {"a cancelled quick touch does not build", {D(0, kOpen), H(3), C(0)}, 0, 0, 0, false},
      {"a slow drag of 2 pixels a frame turns the view once past the dead zone",
       {D(0, kOpen), M(0, {2, -2}, 30), U(0)},
       0,
       0,
       0.2f,
       false},
      {"jitter inside the dead zone turns nothing and still taps",
       {D(0, kOpen), M(0, {3, 0}, 3), M(0, {-3, 0}, 3), U(0)},
       1,
       0,
       0,
       false},
      {"a drag that comes back where it began is no tap",
       {D(0, kOpen), M(0, {12, 0}), M(0, {-12, 0}), U(0)},
       0,
       0,
       1.2f,
       false},
      {"a 25 pixel move turns by all of it", {D(0, kOpen), M(0, {25, 0}), U(0)}, 0, 0, 2.5f, false},
      {"a second finger resting on open screen fills the ring while the first turns",
       {D(0, kOpen), D(1, {300, 500}), M(0, {25, 0}, 40), M(0, {-25, 0}, 40), U(0), U(1)},
       0,
       1,
       2.5f,
       true},
      {"a touch that starts on the interface and slides off never taps",
       {D(0, kPanel), M(0, {0, -8}, 8), U(0)},
       0,
       0,
       0,
       false},
      {"a touch that starts on the interface and rests on open screen never fills",
       {D(0, kPanel), M(0, {0, -8}, 8), H(120), U(0)},
       0,
       0,
       0,
       false},
      {"the joystick's finger is ignored: no tap", {D(0, kStick), H(5), U(0)}, 0, 0, 0, false},
      {"the joystick's finger is ignored: no hold", {D(0, kStick), H(120), U(0)}, 0, 0, 0, false},
      {"the joystick's finger is ignored: no look", {D(0, kStick), M(0, {25, 25}, 4), U(0)}, 0, 0, 0, false},
      {"a tap on the jump button does not build", {D(0, kJump), U(0)}, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const Outcome out = Run(c.steps);
    EXPECT_EQ(out.builds, c.builds) << c.what;
    EXPECT_EQ(out.fires, c.fires) << c.what;
    EXPECT_NEAR(out.maxLookX, c.lookX, 1e-5f) << c.what;
    EXPECT_EQ(out.maxFill > 0, c.fills) << c.what;
    EXPECT_EQ(ring_->fillAmount(), 0) << c.what;
    EXPECT_EQ(ctl_->fingerId_Build1, -1) << c.what;
    EXPECT_EQ(ctl_->finderIdRotate, -1) << c.what;
    EXPECT_TRUE(ctl_->timePress.empty()) << c.what;
    EXPECT_EQ(ctl_->mouseX, 0) << c.what;
    Frames(30);  // apart from the next case's taps
  }
}

TEST_F(DualTouchTest, TheFirstHitTakesHalfASecondPlusTheFillAndEachFurtherOneHalfASecond) {
  // The finger lands in the next frame, so the hold is timed from one frame ahead.
  const float start = engine::Time::time() + 1 / 60.0f;
  const Outcome out = Run({D(0, kOpen), H(180), U(0)});
  // Hits fall at about 1.17, 1.67, 2.17 and 2.67 s; a fifth would come at 3.17 s, after the 180
  // frames are over.
  ASSERT_EQ(out.fires, 4);
  // After the 0.5 s wait the ring fills at 1.5 per second, which takes 0.67 s. Later fills run at
  // 2 per second, hence the 0.5 s between hits.
  EXPECT_NEAR(out.fireTimes[0] - start, 0.5f + 1 / 1.5f, 2 / 60.0f);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(out.fireTimes[i] - out.fireTimes[i - 1], 0.5f, 2 / 60.0f) << i;
  EXPECT_FLOAT_EQ(ctl_->speedHold, 1.5f);  // back to the first speed on release

  // A cancel releases the ring but keeps the repeat speed.
  Run({D(0, kOpen), H(100), C(0)});
  // 100 frames are about 1.67 s, enough for the first hit, which raises the speed to 2.
  EXPECT_FLOAT_EQ(ctl_->speedHold, 2.0f);
}

TEST_F(DualTouchTest, TheRingSitsUnderTheFingerInCanvasUnits) {
  Run({D(0, {320, 180}), H(40)});
  // Canvas and screen are both 1280 by 720 here, so pixels and canvas units have the same numbers.
  EXPECT_EQ(ring_->GetComponent<engine::RectTransform>()->anchoredPosition, glm::vec2(320, 180));
  EXPECT_EQ(ctl_->screenPos, glm::vec3(320, 180, 0));
  Run({U(0)});
}

TEST_F(DualTouchTest, OnlyTheFirstFingerPastTheDeadZoneTurnsTheView) {
  // A finger that only jitters takes nothing from the one that drags.
  Run({D(0, kOpen), D(1, {300, 300}), M(1, {4, 0}), M(0, {25, 0})});
  EXPECT_EQ(ctl_->finderIdRotate, 0);
  MoveTo(0, kOpen + glm::vec2(50, 0));
  MoveTo(1, {304, 340});
  Frame();
  EXPECT_FLOAT_EQ(ctl_->mouseX, 2.5f);  // the other finger leaves the deltas alone
  EXPECT_FLOAT_EQ(ctl_->mouseY, 0);
  at_[0] = kOpen + glm::vec2(50, 0);
  Run({M(0, {1, 0})});
  EXPECT_FLOAT_EQ(ctl_->mouseX, 0.1f) << "once past the dead zone every movement turns";
  Run({M(0, {25, 0}), H(1)});
  EXPECT_FLOAT_EQ(ctl_->mouseX, 0);  // the owner rests: the view stops
  at_[1] = {304, 340};
  Run({U(0), M(1, {0, -40})});
  EXPECT_EQ(ctl_->finderIdRotate, 1);
  EXPECT_FLOAT_EQ(ctl_->mouseY, -4.0f);
  Run({U(1)});
}

// Fast swipes as the desktop host delivers them: the press and the first
// move in one frame, the last move and the release in another, several
// moves a frame. Each is a look drag that turns the view by all it moved.
TEST_F(DualTouchTest, FastSwipesTurnByEveryMovementAndNeverTap) {
  struct Case {
    const char* what;
    int holdFrames;  // between the two halves
    int movesPerFrame;
  };
  const Case cases[] = {{"down, -80 px, 0.1 s, -80 px, up", 6, 1},
                        {"four moves in each frame", 6, 4},
                        {"the whole swipe between two frames", 0, 2}};
  for (const Case& c : cases) {
    float turned = 0;
    int builds = 0;
    auto frame = [&] {
      Frame();
      turned += ctl_->mouseX;
      builds += ctl_->GetButtonDown(InputButton::Build) ? 1 : 0;
    };
    glm::vec2 p = kOpen;
    auto moves = [&] {
      for (int i = 0; i < c.movesPerFrame; ++i) MoveTo(0, p += glm::vec2(-80.0f / c.movesPerFrame, 0));
    };
    Down(0, p);
    moves();
    if (c.holdFrames > 0) {
      frame();
      for (int i = 0; i < c.holdFrames; ++i) frame();
    }
    moves();
    Up(0, p);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_FLOAT_EQ(turned, -160 * ctl_->rotationSpeed) << c.what;
    EXPECT_EQ(builds, 0) << c.what;
    EXPECT_EQ(ctl_->mouseX, 0) << c.what;
    EXPECT_TRUE(ctl_->timePress.empty()) << c.what;
    Frames(30);
  }
}

TEST_F(DualTouchTest, ButtonsPressAndRelease) {
  struct Case {
    const char* what;
    glm::vec2 at;
    InputButton button;
  };
  const Case cases[] = {
      {"jump", kJump, InputButton::Jump},
      {"inventory", kInventory, InputButton::Inventory},
      {"crouch toggles on its down press", kCrouch, InputButton::Crouch},
  };
  for (const Case& c : cases) {
    Down(0, c.at);
    Frame();
    // Down lasts for the frame of the press only; a finger that stays on the button reads as Idle
    // until the lift gives Up.
    EXPECT_TRUE(Is(c.button, ButtonState::Down)) << c.what;
    Frame();
    EXPECT_TRUE(Is(c.button, ButtonState::Idle)) << c.what;
    Up(0, c.at);
    Frame();
    EXPECT_TRUE(Is(c.button, ButtonState::Up)) << c.what;
    // A pause of 40 frames keeps one case's release from pairing with a later tap.
    Frames(40);
  }
}

TEST_F(DualTouchTest, TheJoysticksFingerLiftingOnAButtonPressesNothing) {
  for (int i = 0; i < 2; ++i) {  // twice: no double tap either
    // Ten moves of 100 pixels take the finger from the stick at x 150 to Jump at x 1150, where it
    // lifts.
    Run({D(0, kStick), M(0, (kJump - kStick) / 10.0f, 10), U(0)});
    EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Idle));
    EXPECT_TRUE(Is(InputButton::Fly, ButtonState::Idle));
    EXPECT_EQ(stick_->fingerId(), -1);
  }
  EXPECT_TRUE(ctl_->IsJumpVisible());
}

TEST_F(DualTouchTest, DoubleTapsSwitchBetweenJumpAndFlyEachTimedOnItsOwnButton) {
  auto tap = [&](glm::vec2 at) { Run({D(0, at), U(0)}); };
  auto flew = [&] { return ctl_->button(InputButton::Fly).pressState; };
  tap(kJump);
  // With the two frames of the next tap, the releases lie 32 frames or about 0.53 s apart. The
  // pair that follows is 12 frames or 0.2 s apart and does count as a double tap.
  Frames(30);  // 0.5 s later: no double tap
  tap(kJump);
  EXPECT_FALSE(ctl_->IsFlyVisible());
  Frames(10);
  Down(0, kJump);
  Frame();
  Up(0, kJump);
  Frame();
  EXPECT_EQ(flew(), ButtonState::Down);
  EXPECT_TRUE(ctl_->IsFlyVisible());
  EXPECT_FALSE(ctl_->IsJumpVisible());
  Frame();

  // The fly button's first release is not a double tap, although the jump
  // button was released just before.
  tap(kJump);  // now the fly button, in the same place
  EXPECT_TRUE(ctl_->IsFlyVisible());
  Frames(10);
  Down(0, kJump);
  Frame();
  Up(0, kJump);
  Frame();
  EXPECT_EQ(flew(), ButtonState::Down);
  EXPECT_FALSE(ctl_->IsFlyVisible());
  EXPECT_TRUE(ctl_->IsJumpVisible());
}

TEST_F(DualTouchTest, FlyUpAndDownArePressedWhileAFingerRestsOnThem) {
  ctl_->FlyObject_->gameObject()->SetActive(true);
  Run({D(0, kFlyUp)});
  Run({H(1)});
  EXPECT_TRUE(Is(InputButton::Up, ButtonState::Pressed));
  Run({D(1, kFlyDown), H(1)});
  EXPECT_TRUE(Is(InputButton::Down, ButtonState::Pressed));
  // A finger moving on fly-up that owns the view presses nothing.
  Run({M(0, {12, 0})});
  EXPECT_EQ(ctl_->finderIdRotate, 0);
  EXPECT_TRUE(Is(InputButton::Up, ButtonState::Idle));
  Run({U(0), U(1)});
  Frame();
  EXPECT_TRUE(Is(InputButton::Up, ButtonState::Idle));
  EXPECT_TRUE(Is(InputButton::Down, ButtonState::Idle));
}

// Jump used to vanish with the shop open, although the shop leaves it free
// on a wide screen: it stays and takes a touch, where nothing lies over it.
TEST_F(DualTouchTest, WhileTheShopIsOpenOnlyJumpWhereTheShopLeavesItFreeTakesATouch) {
  Run({D(0, kOpen), M(0, {40, 0})});
  ASSERT_NE(ctl_->mouseX, 0);
  ShopOpensOrCloses();
  EXPECT_FALSE(inventory_->gameObject()->activeSelf());
  EXPECT_TRUE(jump_->gameObject()->activeSelf());
  const Outcome out = Run({M(0, {40, 0}), U(0), D(1, kOpen), U(1), D(2, kOpen), H(120), U(2), D(3, kInventory), U(3)});
  EXPECT_EQ(out.builds, 0);
  EXPECT_EQ(out.fires, 0);
  EXPECT_EQ(out.maxLookX, 0);
  EXPECT_EQ(out.maxFill, 0);
  // The joystick still moves the player.
  Run({D(4, kStick + glm::vec2(50, 0))});
  EXPECT_FLOAT_EQ(ctl_->horizontalAxis, 0.5f);
  Run({U(4)});

  // A free Jump jumps; where a panel of the shop lies over it, it does not.
  Down(5, kJump + glm::vec2(30, 30));
  Frame();
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Down));
  Up(5, kJump + glm::vec2(30, 30));
  Frame();
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Up));
  Frames(30);
  Panel("ShopCard", {1000, 50}, {150, 150});  // drawn over the lower left of Jump
  Down(6, kJump - glm::vec2(30, 30));
  Frame();
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Idle)) << "a touch on the shop over Jump";
  Up(6, kJump - glm::vec2(30, 30));
  Frame();
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Idle));

  ShopOpensOrCloses();  // closed
  EXPECT_TRUE(inventory_->gameObject()->activeSelf());
  EXPECT_TRUE(jump_->gameObject()->activeSelf());
  EXPECT_EQ(Run({D(7, kOpen), U(7)}).builds, 1);
}

// A look drag released over Jump used to count as a Jump release, so right
// after a real jump tap it switched flying; over Crouch or the Bag it
// released them. A round button acts only for a touch that began on it.
TEST_F(DualTouchTest, ARoundButtonActsOnlyForATouchThatBeganOnItAndStayed) {
  struct Case {
    const char* what;
    glm::vec2 at;
    InputButton button;
  };
  const Case cases[] = {
      {"jump", kJump, InputButton::Jump},
      {"crouch", kCrouch, InputButton::Crouch},
      {"inventory", kInventory, InputButton::Inventory},
  };
  for (const Case& c : cases) {
    Run({D(0, c.at), U(0)});  // a real tap, then within the double-tap time:
    const glm::vec2 step = (c.at - kOpen) / 10.0f;
    Down(0, kOpen);
    Frame();
    for (int i = 0; i < 10; ++i) {
      MoveTo(0, kOpen + step * static_cast<float>(i + 1));
      Frame();
    }
    Up(0, c.at);
    Frame();
    EXPECT_TRUE(Is(c.button, ButtonState::Idle)) << c.what << ": a look drag released over it";
    EXPECT_TRUE(Is(InputButton::Fly, ButtonState::Idle)) << c.what;
    EXPECT_FALSE(ctl_->IsFlyVisible()) << c.what;
    // A press that slid off and came back releases nothing either.
    Frames(30);
    Run({D(0, c.at), M(0, {0, 60}), M(0, {0, -60})});
    Up(0, c.at);
    Frame();
    EXPECT_TRUE(Is(c.button, ButtonState::Idle)) << c.what << ": a press that left it";
    EXPECT_TRUE(ctl_->buttonFingers.empty()) << c.what;
    Frames(30);
  }
  // The fly button (Land) alike: a drag ending there after a tap lands nobody.
  ctl_->FlyObject_->gameObject()->SetActive(true);
  jump_->gameObject()->SetActive(false);
  Run({D(0, kJump), U(0)});
  Run({D(0, kOpen), M(0, (kJump - kOpen) / 10.0f, 10), U(0)});
  EXPECT_TRUE(Is(InputButton::Fly, ButtonState::Idle));
  EXPECT_TRUE(ctl_->IsFlyVisible());
}

// Stands for the character: it answers a build or a jump in its Update, the
// way the world plays a placed block's sound or the body its jump.
class AnsweringCharacter : public engine::Component {
 public:
  tombeck::DualTouchController* input = nullptr;
  std::string buildSound, jumpSound;

 protected:
  void Update() override {
    input->BeginFrameIfNeeded();
    if (input->GetButtonDown(InputButton::Build) && !buildSound.empty()) input->HearWorldSound(buildSound);
    if (input->GetButtonDown(InputButton::Jump) && !jumpSound.empty()) input->HearWorldSound(jumpSound);
  }
};

// The round buttons used to play nothing at all. Each press is heard once:
// its own answer where it has one, else the click (a refused Build: the
// refusal).
TEST_F(DualTouchTest, EachRoundButtonPressIsHeardOnce) {
  auto* character = engine->CreateGameObject("Character")->AddComponent<AnsweringCharacter>();
  character->input = ctl_;
  const glm::vec2 build(1030, 150);
  struct Case {
    const char* what;
    glm::vec2 at;
    std::string buildSound, jumpSound;  // what the character answers
    bool flying;
    std::vector<std::string> heard;  // engine sounds
  };
  const Case cases[] = {
      {"crouch", kCrouch, "", "", false, {"click"}},
      {"the bag", kInventory, "", "", false, {"click"}},
      {"a jump that jumps: its own sound only", kJump, "", "jump", false, {}},
      {"a jump in the air", kJump, "", "", false, {"click"}},
      {"a build that laid a block: its place sound only", build, "place_dirt", "", false, {}},
      {"a build that laid nothing", build, "", "", false, {"cancel"}},
      {"land", kJump, "", "", true, {"click"}},
      {"fly up", kFlyUp, "", "", true, {"click"}},
  };
  for (const Case& c : cases) {
    character->buildSound = c.buildSound;
    character->jumpSound = c.jumpSound;
    ctl_->FlyObject_->gameObject()->SetActive(c.flying);
    jump_->gameObject()->SetActive(!c.flying);
    const long before = engine::Audio::PlayCount();
    Run({D(0, c.at), H(3), U(0), H(10)});
    const long count = engine::Audio::PlayCount() - before;
    const auto& played = engine::Audio::Played();
    ASSERT_LE(count, static_cast<long>(played.size())) << c.what;
    EXPECT_EQ(std::vector<std::string>(played.end() - count, played.end()), c.heard) << c.what;
    Frames(30);
  }
}

TEST_F(DualTouchTest, AFingerThatLiftedWhileTheShopWasOpenTapsAgainAfterwards) {
  // The shop opens from a button under the finger and closes from another.
  Run({D(0, kPanel)});
  ShopOpensOrCloses();
  // The lift and a further tap happen while touches are ignored. Finger 0 is used again below, so
  // anything remembered from its first landing must not block it.
  Run({U(0), H(1), D(0, kPanel), U(0)});
  ShopOpensOrCloses();
  Frames(30);
  EXPECT_EQ(Run({D(0, kOpen), U(0)}).builds, 1);
  Frames(30);
  // 80 frames reach the first hit at about 70 but not the second at about 100.
  EXPECT_EQ(Run({D(0, kOpen), H(80), U(0)}).fires, 1);
}

// The panel covers the screen; Crouch and Build under it used to take
// touches (a tap on the panel there crouched the player unseen).
TEST_F(DualTouchTest, TheBuildCompletePanelHidesTheControlsAndTheyTakeNoTouch) {
  const std::vector<engine::Component*> controls = {stick_, jump_, inventory_, crouch_, build_};
  BuildCompleteOpensOrCloses();
  EXPECT_TRUE(ctl_->isShowBuildComplete);
  for (engine::Component* c : controls) EXPECT_FALSE(c->gameObject()->activeSelf()) << c->gameObject()->name();
  Down(0, kCrouch);
  Frame();
  EXPECT_TRUE(Is(InputButton::Crouch, ButtonState::Idle)) << "a touch where Crouch was";
  Up(0, kCrouch);
  Frame();
  EXPECT_TRUE(Is(InputButton::Crouch, ButtonState::Idle));
  // "Tap to continue" where the Bag was used to open the bag too.
  Down(0, kInventory);
  Frame();
  EXPECT_TRUE(Is(InputButton::Inventory, ButtonState::Idle)) << "a touch where the Bag was";
  Up(0, kInventory);
  Frame();
  EXPECT_TRUE(Is(InputButton::Inventory, ButtonState::Idle));

  BuildCompleteOpensOrCloses();
  for (engine::Component* c : controls) EXPECT_TRUE(c->gameObject()->activeSelf()) << c->gameObject()->name();
  Down(0, kCrouch);
  Frame();
  EXPECT_TRUE(Is(InputButton::Crouch, ButtonState::Down));
}

// The HUD's panel shown twice for one house (a double completion) used to
// flip the controls' flag once too often: after the panel closed, the stick,
// Jump and Bag stayed hidden for the rest of the session.
class PanelHud : public engine::Component, public tombeck::BuildHud {
 public:
  // The test sets buildCompleteOpen by hand, so showing the panel has no work to do.
  void ShowBuildComplete(glm::vec3) override {}
};

TEST_F(DualTouchTest, TheControlsFollowTheBuildCompletePanelsRealState) {
  auto* hud = engine->CreateGameObject("HUD")->AddComponent<PanelHud>();
  struct Case {
    bool open;
    int raises;
  };
  // Raising twice while the panel is open would leave a flipped flag at closed, so these counts
  // pass only if the state is read from the HUD.
  const Case cases[] = {{true, 2}, {false, 1}, {true, 1}, {false, 2}, {false, 1}};
  for (const Case& c : cases) {
    // The state is set before the notification, because the controls read it when they are
    // notified.
    hud->buildCompleteOpen = c.open;
    for (int i = 0; i < c.raises; ++i) BuildCompleteOpensOrCloses();
    EXPECT_EQ(ctl_->isShowBuildComplete, c.open);
    EXPECT_EQ(stick_->gameObject()->activeSelf(), !c.open);
    EXPECT_EQ(jump_->gameObject()->activeSelf(), !c.open);
    EXPECT_EQ(inventory_->gameObject()->activeSelf(), !c.open);
  }
}

// The round Build button used to do nothing: its image took the touch as
// "over the interface" and no rule looked at it. It builds at the crosshair.
TEST_F(DualTouchTest, TheBuildButtonBuildsAtTheCrosshair) {
  const glm::vec2 build(1030, 150);
  ctl_->screenPos = glm::vec3(100, 100, 0);
  const Outcome quick = Run({D(0, build), H(5), U(0)});
  EXPECT_EQ(quick.builds, 1);
  EXPECT_EQ(ctl_->screenPos, glm::vec3(640, 360, 0)) << "the view's centre, where the crosshair is";
  EXPECT_EQ(quick.fires, 0);
  Frames(30);
  const Outcome held = Run({D(0, build), H(90), U(0)});
  EXPECT_EQ(held.builds, 1) << "a press held on the button builds on release too";
  EXPECT_EQ(held.fires, 0) << "and never fills the ring";
  Frames(30);

  // Only a touch that began on the button and stayed on it builds there.
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const glm::vec2 toButton = (build - kOpen) / 30.0f;
  const Case cases[] = {
      {"a look drag released over it", {D(0, kOpen), M(0, toButton, 30), U(0)}},
      {"a long press dragged onto it", {D(0, kOpen), H(50), M(0, toButton, 30), U(0)}},
      {"a press that left it and came back", {D(0, build), M(0, {0, 15}, 6), M(0, {0, -15}, 6), U(0)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.steps).builds, 0) << c.what;
    EXPECT_TRUE(ctl_->buttonFingers.empty()) << c.what;
    Frames(30);
  }
}

TEST_F(DualTouchTest, InitialisationFindsTheButtonsAndTheControlsFadeIn) {
  // The fixture hands over only the three fly buttons, so these four references have to come from
  // initialisation.
  EXPECT_TRUE(ctl_->buttonBuildRT);
  EXPECT_TRUE(ctl_->buttonJumpRT);
  EXPECT_TRUE(ctl_->buttonCrouchRT);
  EXPECT_TRUE(ctl_->buttonInventoryRT);
  EXPECT_FLOAT_EQ(ctl_->widthRoot_, 1280);
  EXPECT_FLOAT_EQ(ctl_->heightRoot_, 720);
  Frames(42);  // 0.7 s
  // Half of the final 0.7 after 0.7 s means the fade takes 1.4 s, or 84 frames. The 60 further
  // frames go past its end and show that it stops at 0.7.
  EXPECT_NEAR(group_->alpha(), 0.35f, 0.01f);
  Frames(60);
  EXPECT_FLOAT_EQ(group_->alpha(), 0.7f);
  EXPECT_TRUE(ctl_->focused);
}

TEST_F(DualTouchTest, TheLookGainIsTheSensitivityOverTen) {
  auto* data = engine->CreateGameObject("Data");
  auto* store = data->AddComponent<tombeck::DataBaseModel>();
  auto* api = data->AddComponent<tombeck::DataAPIController>();
  api->model = store;
  store->CreateData({});
  api->GetPlayerInfo()->sensitivity = 2.5;
  ctl_->Initialize();
  EXPECT_FLOAT_EQ(ctl_->rotationSpeed, 0.25f);
  Run({D(0, kOpen), M(0, {-25, 30})});
  EXPECT_FLOAT_EQ(ctl_->mouseX, -25 * 0.25f);
  EXPECT_FLOAT_EQ(ctl_->mouseY, 30 * 0.25f);
  Run({U(0)});
}

TEST_F(DualTouchTest, EachTouchLogsItsFinger) {
  engine::Debug::Clear();
  Run({D(7, kOpen), U(7)});
  // The sequence has two frames, landing and lifting, and each writes one line with the finger's
  // number.
  EXPECT_EQ(engine::Debug::Count("7"), 2);
}

}  // namespace
