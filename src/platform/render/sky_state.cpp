#include "platform/render/sky_state.h"

#include <cmath>
#include <iterator>

namespace platform {
namespace {

struct SkyKey {
  double at;  // fraction of the day
  glm::vec3 zenith;
  glm::vec3 horizon;
  float daylight;
};

// Night, dawn, day, dusk, night again; interpolated linearly between rows.
constexpr SkyKey kSkyKeys[] = {
    {0.00, {0.02f, 0.03f, 0.09f}, {0.06f, 0.08f, 0.16f}, 0.25f},
    {0.20, {0.02f, 0.03f, 0.09f}, {0.06f, 0.08f, 0.16f}, 0.25f},
    {0.26, {0.26f, 0.36f, 0.62f}, {0.96f, 0.62f, 0.42f}, 0.65f},
    {0.33, {0.36f, 0.60f, 0.95f}, {0.76f, 0.87f, 1.00f}, 1.00f},
    {0.67, {0.36f, 0.60f, 0.95f}, {0.76f, 0.87f, 1.00f}, 1.00f},
    {0.74, {0.28f, 0.30f, 0.58f}, {0.98f, 0.52f, 0.34f}, 0.65f},
    {0.80, {0.02f, 0.03f, 0.09f}, {0.06f, 0.08f, 0.16f}, 0.25f},
    {1.00, {0.02f, 0.03f, 0.09f}, {0.06f, 0.08f, 0.16f}, 0.25f},
};

}  // namespace

SkyState DaySky() { return SkyState{}; }

SkyState SkyAt(double day_fraction) {
  const double t = day_fraction - std::floor(day_fraction);
  std::size_t i = 0;
  while (i + 2 < std::size(kSkyKeys) && kSkyKeys[i + 1].at <= t) ++i;
  const SkyKey& a = kSkyKeys[i];
  const SkyKey& b = kSkyKeys[i + 1];
  const float u = static_cast<float>((t - a.at) / (b.at - a.at));
  SkyState sky;
  sky.zenith = glm::mix(a.zenith, b.zenith, u);
  sky.horizon = glm::mix(a.horizon, b.horizon, u);
  sky.daylight = a.daylight + (b.daylight - a.daylight) * u;
  // The sun rises in +x at 0.25, stands highest at noon and sets in -x; a
  // slight tilt towards +z keeps the faces along x from ever lighting alike.
  const double angle = (t - 0.25) * 2 * 3.14159265358979;
  sky.sunDirection =
      glm::normalize(glm::vec3(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0.35f));
  return sky;
}

}  // namespace platform
