#pragma once
// A small scene with one of everything a frame of the game draws: chunk faces
// of each kind (opaque, cutout, blended, water), an opaque and a translucent
// scene mesh, the wire cube, the sky, interface images (plain, rounded,
// filled) and text, the crosshair. The renderer draws it once at start
// (Renderer::WarmUp) so that the GL driver builds its code for every shader
// and state then, not in the first frame of the world.
#include <vector>

#include "engine/ui/ui_tree.h"
#include "platform/render/render_scene.h"

namespace platform {

// The scene seen from in front of a cube at the origin, `aspect` wide.
RenderScene WarmUpScene(float aspect);
// Interface items inside `screen` pixels.
std::vector<engine::UiDrawItem> WarmUpItems(glm::vec2 screen);

}  // namespace platform
