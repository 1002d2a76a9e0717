/*
 * Keeps a fraction of a day that moves on with game time and survives restarts through
 * PlayerPrefs. Awake loads it, Update advances it, and pausing, quitting and destruction write it
 * back through Save. Wrapping keeps it at or above 0 and below 1, so midnight is 0 and never 1.
 */
#include "game/world/world_clock.h"

#include <cmath>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/time.h"

namespace tombeck {
namespace {

// Floor rounds downwards, so negatives wrap too: 1.25 gives 0.25 and -0.25 gives 0.75. A tiny
// negative such as -1e-20 rounds to exactly 1 in the subtraction, which the second step turns into
// 0.
double Wrapped(double fraction) {
  const double f = fraction - std::floor(fraction);
  return f >= 1 ? 0 : f;
}

}  // namespace

double WorldClock::Stored() {
  engine::Engine& engine = engine::Engine::Instance();
  if (!engine.HasStorage() || !engine::PlayerPrefs::HasKey(kTimeKey)) return kMorning;
  const double stored = engine::PlayerPrefs::GetFloat(kTimeKey, static_cast<float>(kMorning));
  // Exactly 1 is accepted because a fraction just below it can round up when Save narrows it to
  // float; Wrapped then makes it 0.
  if (!std::isfinite(stored) || stored < 0 || stored > 1) {
    engine::Debug::LogWarning(std::string("WorldClock: the stored time of day under \"") + kTimeKey +
                              "\" is not a fraction of a day; the day starts in the morning");
    return kMorning;
  }
  return Wrapped(stored);
}

void WorldClock::SetDayFraction(double fraction) {
  if (std::isfinite(fraction)) fraction_ = Wrapped(fraction);
}

void WorldClock::Awake() { fraction_ = Stored(); }

void WorldClock::Update() { fraction_ = Wrapped(fraction_ + engine::Time::deltaTime() / kDaySeconds); }

void WorldClock::Save() {
  if (!engine::Engine::Instance().HasStorage()) return;
  try {
    engine::PlayerPrefs::SetFloat(kTimeKey, static_cast<float>(fraction_));
  } catch (const engine::StorageError& e) {
    // The store says why once per episode; the hour is only a comfort.
    engine::Debug::LogWarning(std::string("WorldClock: the time of day was not saved: ") + e.what());
  }
}

void WorldClock::OnApplicationPause(bool paused) {
  if (paused) Save();
}
void WorldClock::OnApplicationQuit() { Save(); }
void WorldClock::OnDestroy() { Save(); }

}  // namespace tombeck
