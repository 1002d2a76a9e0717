/*
 * Finds the item box a ray meets first, narrowing the ray's interval axis by axis and then the
 * search range item by item.
 */
#include "voxel/item_object.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/transform.h"

namespace voxel {

float ItemObject::Intersect(const Ray& ray, float maxDistance) const {
  const glm::vec3 c = transform()->position();
  float t0 = 0, t1 = maxDistance;
  for (int i = 0; i < 3; ++i) {
    const float lo = c[i] - halfSize, hi = c[i] + halfSize;
    if (std::abs(ray.direction[i]) < 1e-8f) {
      // A parallel ray cannot be divided: it misses unless it already runs between the two faces.
      if (ray.origin[i] < lo || ray.origin[i] > hi) return -1;
      continue;
    }
    float a = (lo - ray.origin[i]) / ray.direction[i], b = (hi - ray.origin[i]) / ray.direction[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return -1;
  }
  // An origin inside the box gives 0. Box centre 2 ahead, halfSize 0.15: entry at 1.85.
  return t0;
}

ItemObject* ItemObject::UnderRay(const Ray& ray, float maxDistance) {
  ItemObject* best = nullptr;
  float bestT = maxDistance;
  for (ItemObject* item : engine::Engine::Instance().FindObjectsOfType<ItemObject>()) {
    const float t = item->Intersect(ray, bestT);
    if (t >= 0 && t <= bestT) {
      best = item;
      bestT = t;
    }
  }
  return best;
}

}  // namespace voxel
