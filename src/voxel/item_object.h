#pragma once
// An item lying in the world (thrown by the player): a small falling box the
// character can pick up.
#include "engine/component.h"
#include "voxel/item_definition.h"
#include "voxel/voxel_camera.h"

namespace voxel {

class ItemObject : public engine::Component {
 public:
  InventoryItem item;
  float halfSize = 0.15f;

  // Distance along the ray to the item's box, or a negative value on a miss.
  float Intersect(const Ray& ray, float maxDistance) const;
  // The nearest item the ray meets within maxDistance, or nullptr.
  static ItemObject* UnderRay(const Ray& ray, float maxDistance);
};

}  // namespace voxel
