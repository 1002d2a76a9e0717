/*
 * Builds the wire as plain triangles: the outer function places one box along each of the twelve
 * cube edges, and AddBox turns each box into 36 positions.
 */
#include "platform/render/wire_cube.h"

namespace platform {
namespace {

// Needs lo below hi on each axis, or the faces turn inside out.
void AddBox(std::vector<glm::vec3>& out, glm::vec3 lo, glm::vec3 hi) {
  const glm::vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                          {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // Outward counter-clockwise faces.
  static constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                                       {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  for (const auto& f : kFaces) {
    for (int i : {f[0], f[1], f[2], f[0], f[2], f[3]}) out.push_back(c[i]);
  }
}

}  // namespace

std::vector<glm::vec3> WireCubeTriangles(glm::vec3 center, float size, float thickness) {
  std::vector<glm::vec3> out;
  out.reserve(12 * 36);
  const float h = size * 0.5f;
  const float t = thickness;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int su : {-1, 1}) {
      for (int sv : {-1, 1}) {
        // The bar runs past both corners by t and sinks a quarter of t into the cube. With size 1
        // and thickness 0.025, a low-side bar spans -0.525 to -0.49375.
        glm::vec3 lo, hi;
        lo[axis] = -h - t;
        hi[axis] = h + t;
        lo[u] = su < 0 ? -h - t : h - t * 0.25f;
        hi[u] = su < 0 ? -h + t * 0.25f : h + t;
        lo[v] = sv < 0 ? -h - t : h - t * 0.25f;
        hi[v] = sv < 0 ? -h + t * 0.25f : h + t;
        AddBox(out, center + lo, center + hi);
      }
    }
  }
  return out;
}

}  // namespace platform
