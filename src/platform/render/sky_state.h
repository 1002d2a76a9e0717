#pragma once
// The sky and the light over the world: colours of the zenith and the horizon
// (the horizon colour is also the fog colour), the direction towards the sun,
// and how bright daylight is (1 at noon, about 0.25 at night).
#include <glm/glm.hpp>

namespace platform {

struct SkyState {
  glm::vec3 zenith{0.36f, 0.60f, 0.95f};
  glm::vec3 horizon{0.76f, 0.87f, 1.0f};
  glm::vec3 sunDirection = glm::normalize(glm::vec3(0.45f, 0.8f, 0.35f));
  float daylight = 1;
};

// A fixed afternoon sky: the look when the day-night cycle is off.
SkyState DaySky();
// The sky at `day_fraction` of a day (0 midnight, 0.25 sunrise, 0.5 noon,
// 0.75 sunset); the fraction wraps, so any real number is a time of day.
SkyState SkyAt(double day_fraction);

}  // namespace platform
