#pragma once
// The touch controls of the game scene, laid out as on a phone: the joystick
// and the bag bottom left, jump, crouch and build bottom right, the fly
// buttons (land in place of jump, up and down beside crouch) while flying,
// the long-press ring centred under the finger. On screens narrower than
// kNarrowScreen canvas units (portrait phones) they stand kLiftOnNarrow
// higher, leaving the bottom edge to the block bar.
namespace engine {
class Transform;
}

namespace tombeck {
class DualTouchController;
}

namespace app {

inline constexpr float kNarrowScreen = 1100;
inline constexpr float kLiftOnNarrow = 90;

tombeck::DualTouchController* CreateTouchControls(engine::Transform* canvas);

}  // namespace app
