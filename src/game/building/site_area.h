#pragma once
// The ground a house takes, as the site test and the reservation see it: an
// axis-aligned rectangle in the horizontal plane (x and z, world units).
//
// A placed house's footprint record (ModelBuilder: centre, half sizes) runs
// between the centres of its outer cells, because the reservation measures
// the box of the cell positions. The cells themselves reach half a cell
// further on every side, so the area a house really covers is its footprint
// grown by half a cell. Both the records and this reading stay as they are
// written: saved games hold such records.
//
// Two areas conflict when they overlap with a positive extent; houses whose
// areas only touch (a shared edge) may stand side by side.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "game/data/player_records.h"
#include "voxel/model_definition.h"

namespace tombeck {

struct SiteArea {
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;

  // Overlap with a positive extent on both axes; a NaN bound overlaps nothing.
  bool Overlaps(const SiteArea& o) const { return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ; }
  // A point strictly inside.
  bool Contains(float x, float z) const { return x > minX && x < maxX && z > minZ && z < maxZ; }
};

// The half cell each side that a footprint record leaves out.
inline constexpr float kCellHalf = 0.5f;

// The area a placed house covers: its footprint grown by half a cell.
SiteArea FootprintArea(const ModelBuilder& footprint);

// The area a house placed at `position` (the anchor raised by one cell) with
// the quarter turn `rotationDegrees` will cover: the box the reservation will
// record for it (the unit box at the position and its non-empty cells, whole
// corners), widened to every cell the reservation empties (cells marked empty
// included), grown by half a cell.
SiteArea HouseArea(const voxel::ModelDefinition& model, int rotationDegrees, glm::vec3 position);

// True when `area` overlaps no placed house's area.
bool IsSiteFree(const SiteArea& area, const std::vector<std::shared_ptr<ModelBuilder>>& placed);

// True when the cell centred at `cell` belongs to one of the placed houses.
bool IsPlacedHouseCell(glm::vec3 cell, const std::vector<std::shared_ptr<ModelBuilder>>& placed);

}  // namespace tombeck
