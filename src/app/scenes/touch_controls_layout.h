#pragma once
// The touch controls of the game scene, laid out as on a phone: the joystick
// bottom left, jump, crouch, build and the bag on the right, the fly buttons
// in place of jump and crouch while flying, the long-press ring.
namespace engine {
class Transform;
}

namespace tombeck {
class DualTouchController;
}

namespace app {

tombeck::DualTouchController* BuildTouchControls(engine::Transform* canvas);

}  // namespace app
