/*
 * Searches the scene for the HUD object without going through Instance().
 */
#include "game/building/build_hud.h"

#include "engine/engine.h"

namespace tombeck {

BuildHud* BuildHud::FindQuietly() { return engine::FindObjectOfType<BuildHud>(); }

}  // namespace tombeck
