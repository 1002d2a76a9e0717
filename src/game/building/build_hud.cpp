/*
 * Searches for the HUD anew on each call and keeps no pointer, so callers must handle nullptr.
 */
#include "game/building/build_hud.h"

#include "engine/debug_log.h"
#include "engine/engine.h"

namespace tombeck {

BuildHud* BuildHud::Find() {
  auto* hud = engine::FindObjectOfType<BuildHud>();
  if (!hud) engine::Debug::LogError("VoxelUISetting == null.");
  return hud;
}

BuildHud* BuildHud::FindQuietly() { return engine::FindObjectOfType<BuildHud>(); }

}  // namespace tombeck
