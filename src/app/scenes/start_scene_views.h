#pragma once
// The start scene's two views built in code, as the editor lays them out: a
// full-screen panel each with a canvas group and the fade transition, every
// widget named after its field. The start view is built active, the settings
// view inactive and transparent; the scene gives both to its ViewMgr.
namespace engine {
class Transform;
}

namespace tombeck {

class SettingView;
class StartView;

StartView* CreateStartView(engine::Transform* canvas);
// The slider runs from 5% to 200% of the default look speed.
SettingView* CreateSettingView(engine::Transform* canvas);

inline constexpr float kSensitivityMin = 0.05f;
inline constexpr float kSensitivityMax = 2.0f;

}  // namespace tombeck
