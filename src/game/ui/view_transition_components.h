#pragma once
// Transition markers that scenes may carry beside a view. They take no part
// in the view protocol: they are plain components, not BaseViewAnimations.
#include "engine/component.h"

namespace tombeck {

class IngameViewAnimation : public engine::Component {};
class LevelViewAnimation : public engine::Component {};
class ModGameViewAnimation : public engine::Component {};
class SettingViewAnimation : public engine::Component {};
class ShopViewAnimation : public engine::Component {};

}  // namespace tombeck
