#pragma once
// Where the renderer's own notes (the F3 figures, a notice such as F2's
// "Screenshot saved") go: the first of a list of places, in the order of
// preference, that no part of the interface is drawn in, so they never cover
// a button or a panel. A full-screen graphic (a clear cover, a dimming veil)
// takes no place. When every place is taken, the one the interface covers
// least is used: a control counts far more than a panel, a panel more
// than a picture.
#include <string>
#include <vector>

#include "engine/ui/ui_tree.h"

namespace platform {

engine::UiRect ClearSpot(const std::vector<engine::UiRect>& places, const std::vector<engine::UiDrawItem>& items,
                         glm::vec2 screen);
// Whether nothing of the interface is drawn in `place`.
bool IsClear(const engine::UiRect& place, const std::vector<engine::UiDrawItem>& items, glm::vec2 screen);

// The places, in order, of the F3 figures and of a notice showing `text`, on
// an output of `screen` pixels at `ui_scale` pixels per canvas unit.
std::vector<engine::UiRect> OverlayPlaces(glm::vec2 screen, float ui_scale);
std::vector<engine::UiRect> NoticePlaces(glm::vec2 screen, float ui_scale, const std::string& text);
// The notice F2 shows for a picture saved at `path`.
std::string ScreenshotNotice(const std::string& path);

}  // namespace platform
