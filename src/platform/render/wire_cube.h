#pragma once
// The outline cube as triangles: its twelve edges as thin square bars, so the
// wire has a real width on every GL (core profiles and GLES have no wide lines).
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// Triangle-list positions of a cube of edge `size` centred on `center`, with
// bars `thickness` wide lying just outside the cube's faces.
std::vector<glm::vec3> WireCubeTriangles(glm::vec3 center, float size, float thickness);

}  // namespace platform
