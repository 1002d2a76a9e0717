#pragma once
// The tap target search: which pending cell of the house under construction a
// tap builds. Pure geometry, so it can be tested and measured on its own.
//
// A pending cell is a candidate when the angle between the tap ray and the
// direction from the camera to the cell is below 10 degrees and the cell is
// not behind the camera. The first candidate in list order is the target; a
// later candidate replaces it only when it lies closer to the tap ray's line
// than the first candidate did, closer than 1 unit to that line, and closer
// to camPos than the current target.
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

namespace tombeck {

inline constexpr float kBuildReach = 100;        // world units from the house's centre
inline constexpr float kTargetConeDegrees = 10;  // around the tap ray
inline constexpr float kTargetRayDistance = 1;   // a later candidate must be this close to the ray

struct TapTargetQuery {
  glm::vec3 rayOrigin{0};  // the tap ray through the touch's screen position
  glm::vec3 rayDirection{0, 0, 1};
  glm::vec3 cameraPosition{0};       // where the cone starts
  glm::vec3 cameraForward{0, 0, 1};  // depth along this decides "behind the camera"
  glm::vec3 camPos{0};               // the position the build action was given
};

struct TapTargetResult {
  bool anyCandidate = false;  // some pending cell lay in the cone
  std::optional<glm::vec3> target;
};

// Is the character close enough to the house for taps to target its cells?
bool WithinBuildReach(glm::vec3 characterPosition, glm::vec3 houseCenter);

TapTargetResult FindTapTarget(const TapTargetQuery& query, const std::vector<glm::vec3>& pending);

}  // namespace tombeck
