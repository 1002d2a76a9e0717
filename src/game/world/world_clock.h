#pragma once
// WorldClock: the time of day of the game world. A day lasts 20 minutes of
// play: the clock runs on game time while the player is in the world, and
// stands still on the start screen, under the pause menu and while the app
// is away. A new player's first day starts in the morning. The time of day
// is kept in the key-value store under kTimeKey, written when the app pauses
// or quits and when the world is left, so a restart goes on at the same hour.
#include "engine/component.h"

namespace tombeck {

class WorldClock : public engine::Component {
 public:
  static constexpr double kDaySeconds = 20 * 60;
  // 0 midnight, 0.25 sunrise, 0.5 noon, 0.75 sunset.
  static constexpr double kMorning = 0.3;
  static constexpr const char* kTimeKey = "World.timeOfDay";

  // Where the day stands now, 0..1.
  double dayFraction() const { return fraction_; }
  void SetDayFraction(double fraction);
  // The stored time of day, or the first morning when none (or no sound one) is stored.
  static double Stored();
  void Save();

 protected:
  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  double fraction_ = kMorning;
};

}  // namespace tombeck
