#pragma once
// The game scene's screens built in code, as the editor lays them out at the
// 1280×720 reference, every widget named after its field. Panels shrink to
// fit smaller canvases and move below the corner boxes on narrow (portrait)
// ones, so no button covers another at any screen shape:
//
//   CreateGeneralBuildingView  the house shop ("object_Shop"), inactive; the
//                              model panel with the scrolling house list and
//                              the selected house's preview, and the build-mode
//                              panel (Rotate, Build, Cancel in a row along the
//                              bottom, the hint above them, the world left
//                              visible; on narrow screens the row above the
//                              touch controls and the hint at the top)
//   CreateVoxelUISetting       the HUD: gold and level top left, the experience
//                              bar, shop and free-gold buttons top right, the
//                              pause button ("btn_Pause", the scene wires it),
//                              the construction strip (progress, finish now,
//                              abandon) top centre, the build-complete panel
//                              with what the house paid and a new level, the
//                              cue of a tap that found no pending cell;
//                              the shop is put above it. With a VoxelBuildMode
//                              given, its panel fields are wired to the
//                              construction panel.
//
// The HUD root takes no touches itself, so the world under it stays playable.
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tombeck {

class GeneralBuildingView;
class VoxelBuildMode;
class VoxelUISetting;

// `defaultShow`: what the shop hides while it is open (may be empty).
GeneralBuildingView* CreateGeneralBuildingView(engine::Transform* canvas, engine::GameObject* defaultShow);
VoxelUISetting* CreateVoxelUISetting(engine::Transform* canvas, GeneralBuildingView* shop, VoxelBuildMode* buildMode);

}  // namespace tombeck
