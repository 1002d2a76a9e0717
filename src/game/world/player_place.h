#pragma once
// PlayerPlace: where the player stands, where they look and which block they
// hold, kept across restarts in the key-value store (three keys of their own
// beside the player document, which stays as it is). Restore puts a player
// back as stored; the values are written when the app pauses or quits, when
// the world is left and every kSaveSeconds of play while they change. A
// stored value that cannot be read is named in the log and left unused: the
// player then starts at the spawn, facing ahead, with the first block.
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace voxel {
class FirstPersonController;
class VoxelPlayer;
}  // namespace voxel

namespace tombeck {

class PlayerPlace : public engine::Component {
 public:
  static constexpr const char* kPositionKey = "Player.position";
  static constexpr const char* kFacingKey = "Player.facing";
  static constexpr const char* kBlockKey = "Player.block";
  static constexpr float kSaveSeconds = 30;
  // Coordinates beyond this are no place the game puts a player.
  static constexpr float kFarthest = 1 << 24;

  // Scene-set.
  engine::Ref<voxel::FirstPersonController> control;
  engine::Ref<voxel::VoxelPlayer> player;

  // Puts the player where the store says; false when nothing usable was stored.
  bool Restore();
  void Save();

  // The text forms of the stored values, and their readers (nullopt for text
  // that is not one).
  static std::string PositionText(glm::vec3 p);
  static std::optional<glm::vec3> ReadPosition(const std::string& text);
  static std::string FacingText(float yaw, float pitch);
  static std::optional<glm::vec2> ReadFacing(const std::string& text);

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  float next_save_ = kSaveSeconds;
  std::string saved_;  // what the last save wrote, all three values
};

}  // namespace tombeck
