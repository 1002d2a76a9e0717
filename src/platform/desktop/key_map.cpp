/*
 * Turns a physical key position from SDL into the engine's key by searching one constant table
 * from the top. Several positions may give the same key: the arrows stand in for W, A, S and D,
 * and the keypad digits for the digit row.
 */
#include "platform/desktop/key_map.h"

namespace platform {
namespace {

struct KeyRow {
  SDL_Scancode scancode;
  engine::Key key;
};

using engine::Key;
// Because positions share keys, a caller that tracks presses must remember positions: Up and W
// both give W, and lifting one must not release the other.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_W, Key::W},          {SDL_SCANCODE_A, Key::A},           {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_D, Key::D},          {SDL_SCANCODE_SPACE, Key::Space},   {SDL_SCANCODE_LSHIFT, Key::Shift},
    {SDL_SCANCODE_RSHIFT, Key::Shift}, {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_F2, Key::F2},
    {SDL_SCANCODE_F3, Key::F3},        {SDL_SCANCODE_1, Key::Num1},        {SDL_SCANCODE_2, Key::Num2},
    {SDL_SCANCODE_3, Key::Num3},       {SDL_SCANCODE_4, Key::Num4},        {SDL_SCANCODE_5, Key::Num5},
    {SDL_SCANCODE_6, Key::Num6},       {SDL_SCANCODE_7, Key::Num7},        {SDL_SCANCODE_8, Key::Num8},
    {SDL_SCANCODE_9, Key::Num9},       {SDL_SCANCODE_KP_1, Key::Num1},     {SDL_SCANCODE_KP_2, Key::Num2},
    {SDL_SCANCODE_KP_3, Key::Num3},    {SDL_SCANCODE_KP_4, Key::Num4},     {SDL_SCANCODE_KP_5, Key::Num5},
    {SDL_SCANCODE_KP_6, Key::Num6},    {SDL_SCANCODE_KP_7, Key::Num7},     {SDL_SCANCODE_KP_8, Key::Num8},
    {SDL_SCANCODE_KP_9, Key::Num9},    {SDL_SCANCODE_UP, Key::W},          {SDL_SCANCODE_LEFT, Key::A},
    {SDL_SCANCODE_DOWN, Key::S},       {SDL_SCANCODE_RIGHT, Key::D},
};

}  // namespace

std::optional<engine::Key> KeyForScancode(SDL_Scancode scancode) {
  for (const KeyRow& row : kKeys)
    if (row.scancode == scancode) return row.key;
  // A position outside the table, such as the digit 0, has no key.
  return std::nullopt;
}

}  // namespace platform
