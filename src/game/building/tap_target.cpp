/*
 * Picks the cell a tap builds in one pass over the pending list, keeping no state between calls.
 * The cone and depth tests start at the camera, the line distance at the ray origin and the
 * nearness test at camPos, so these three points may differ.
 */
#include "game/building/tap_target.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace tombeck {
namespace {

// Angle between two directions in degrees; 0 when either has no length.
float AngleDegrees(glm::vec3 a, glm::vec3 b) {
  const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denominator < 1e-15f) return 0;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine));
}

}  // namespace

bool WithinBuildReach(glm::vec3 characterPosition, glm::vec3 houseCenter) {
  return glm::distance(characterPosition, houseCenter) < kBuildReach;
}

TapTargetResult FindTapTarget(const TapTargetQuery& q, const std::vector<glm::vec3>& pending) {
  TapTargetResult result;
  const glm::vec3 d = q.rayDirection;
  const float dd = glm::dot(d, d);
  float best = 0;
  for (const glm::vec3& p : pending) {
    if (AngleDegrees(p - q.cameraPosition, d) >= kTargetConeDegrees) continue;
    if (glm::dot(p - q.cameraPosition, q.cameraForward) < 0) continue;
    result.anyCandidate = true;
    const glm::vec3 op = p - q.rayOrigin;
    // With a zero direction s is 0, so e becomes the plain distance to the ray origin.
    const float s = dd > 0 ? glm::dot(d, op) / dd : 0;
    const float e = glm::length(op - s * d);
    // The first candidate is taken however far it lies from the line. If that is 1.5, a later one
    // at 0.8 replaces it only when nearer to camPos.
    if (!result.target) {
      result.target = p;
      best = e;
    } else if (e < best && e < kTargetRayDistance &&
               glm::distance(*result.target, q.camPos) > glm::distance(p, q.camPos)) {
      result.target = p;
    }
  }
  return result;
}

}  // namespace tombeck
