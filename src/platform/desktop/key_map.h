#pragma once
// Desktop keys the game reads, by physical position (scancode), so W A S D sit
// under the same fingers on every keyboard layout.
#include <SDL2/SDL.h>

#include <optional>

#include "engine/input.h"

namespace platform {

std::optional<engine::Key> KeyForScancode(SDL_Scancode scancode);

}  // namespace platform
