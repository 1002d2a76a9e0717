#pragma once
// One run of the kill storm: the script the game plays on the data folder it
// finds, and what that script means to do, so that the document found after
// the kill can be accounted for.
//
// A run boots, sometimes changes settings, enters the world, checks every
// cell of a stored construction with "voxel" (built cells must hold a block,
// pending ones must be empty or a hole), continues that construction, then
// starts new houses on free sites (a grid around the spawn, one site per
// placed house, aimed at the ground just ahead of it so that it lands
// inside its site), raising each by taps, with "finish now" when the gold it is
// sure to have allows, and quits. Markers ("voxel 9999 -9999 K", an empty
// cell) print on the way, so that the harness can kill at a chosen step.
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "soak/saved_game.h"

namespace soaktest {

struct PlannedHouse {
  bool restored = false;  // the construction found in the document
  int rewardGold = 0, rewardExp = 0;
  bool finishNow = false;  // finished for gold rather than by the last tap
  int maxSpend = 0;        // the most that finish-now can cost here
};

struct StormPlan {
  std::string script;
  std::vector<std::string> markers;  // markers[k-1]: the step marker k precedes
  std::vector<PlannedHouse> houses;  // in script order, the restored one first
  int checkedMarker = 0;             // printed after the cell checks
  int continuedMarker = 0;           // printed after the first tap on a restored construction
};

// Marker K prints "voxel 9999 -9999 K: empty"; 0 when `line` is no marker.
int MarkerOf(const std::string& line);

// `maxNewHouses`: how many houses the run may start after the restored one.
StormPlan MakeStormPlan(const SavedGame& before, const std::vector<HouseRow>& rows, int maxNewHouses,
                        std::mt19937& rng);

}  // namespace soaktest
