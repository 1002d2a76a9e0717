#pragma once
// Whether the stored build state describes a house under construction that
// can be resumed: a house row (numberModel >= 0), a placed-house record for
// it, and at least one pending cell. The build-mode controller and the
// first-person controller both decide from this at start-up, so they agree.
//
// A record with a house row and a placed house but no pending cell cannot be
// resumed (there is no cell to mark and none to tap); it is treated as no
// construction and logged once by the build-mode controller.
#include "game/data/player_records.h"

namespace tombeck {

inline bool HasHouseRecord(const PlayerBuilder& b) { return b.numberModel >= 0 && !b.modelBuilders.empty(); }
inline bool IsConstructionUnderWay(const PlayerBuilder& b) { return HasHouseRecord(b) && !b.posBuilder.empty(); }

}  // namespace tombeck
