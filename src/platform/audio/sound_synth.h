#pragma once
// The game's short sounds, made procedurally instead of shipped as files: a
// tone that drops or rises, filtered noise and an optional ring, under a
// smooth envelope. Names are the ones the voxel layer and the interface play:
// "click", "hit", "pickup", "place", "break", and "place_<material>" /
// "break_<material>" (stone, wood, dirt, sand, leaves, glass, water) which
// colour the base sound; an unknown material uses the plain base sound. The
// body's: "jump", "land", "footstep", "splash". The build loop's cues are
// short bell chimes whose notes crossfade: "reserve", "miss", "complete",
// "levelup", and "cancel", the refusal (a press or a placement that cannot
// be done). Each sound has its own peak level, well under full scale: the
// ones heard most often (click, footsteps) are the quietest.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Mono samples in -1..1 at `sample_rate`; nullopt for a name no recipe makes.
std::optional<std::vector<float>> SynthesizeSound(const std::string& name, int sample_rate);

}  // namespace platform
