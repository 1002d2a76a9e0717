/*
 * Keeps the player's position, look direction and held block in the player prefs as text, so that
 * a later session can put them back. Restore reads the three entries independently, and Save
 * writes them in one transaction. Both build the same joined string in saved_, so a save that
 * would change nothing is skipped. Update saves on a timer; pause, quit and destruction save at
 * once.
 */
#include "game/world/player_place.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/storage/storage.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "voxel/first_person_controller.h"
#include "voxel/voxel_player.h"

namespace tombeck {
namespace {

// Nine significant digits are enough for a float to read back as exactly the same value, so a
// restored place prints as the same text again.
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// Exactly `count` finite numbers separated by single spaces, each no farther than `limit`.
template <int count>
std::optional<std::array<float, count>> ReadNumbers(const std::string& text, float limit) {
  std::istringstream in(text);
  std::array<float, count> out{};
  for (float& v : out)
    if (!(in >> v) || !std::isfinite(v) || std::abs(v) > limit) return std::nullopt;
  // Reading a last number that ends the text already sets eof. Otherwise only white space may
  // follow: "1 2 3 " passes as three numbers, "1 2 3 4" does not.
  if (!in.eof()) {
    in >> std::ws;
    if (!in.eof()) return std::nullopt;
  }
  return out;
}

// A missing key reads as empty text, which Restore takes as nothing stored and passes over without
// a warning.
std::string Stored(const char* key) {
  return engine::PlayerPrefs::HasKey(key) ? engine::PlayerPrefs::GetString(key) : std::string();
}

void Unreadable(const char* key, const std::string& value, const char* why) {
  engine::Debug::LogWarning(std::string("PlayerPlace: \"") + key + "\" holds \"" + value.substr(0, 80) + "\", " + why +
                            "; it is not used");
}

}  // namespace

std::string PlayerPlace::PositionText(glm::vec3 p) { return Number(p.x) + " " + Number(p.y) + " " + Number(p.z); }

std::optional<glm::vec3> PlayerPlace::ReadPosition(const std::string& text) {
  const auto v = ReadNumbers<3>(text, kFarthest);
  if (!v) return std::nullopt;
  return glm::vec3((*v)[0], (*v)[1], (*v)[2]);
}

std::string PlayerPlace::FacingText(float yaw, float pitch) { return Number(yaw) + " " + Number(pitch); }

std::optional<glm::vec2> PlayerPlace::ReadFacing(const std::string& text) {
  const auto v = ReadNumbers<2>(text, 360 * 1000.0f);
  // The shared limit is wide enough for a yaw of many turns, so pitch needs its own bound: "725
  // 30" is accepted with the yaw unwrapped, "45 95" is refused.
  if (!v || std::abs((*v)[1]) > 90) return std::nullopt;
  return glm::vec2((*v)[0], (*v)[1]);
}

bool PlayerPlace::Restore() {
  if (!engine::Engine::Instance().HasStorage()) return false;
  bool restored = false;
  voxel::FirstPersonController* c = control.Get();
  if (const std::string text = Stored(kPositionKey); !text.empty()) {
    if (const auto p = ReadPosition(text)) {
      if (c) c->transform()->SetPosition(*p);
      restored = true;
    } else {
      Unreadable(kPositionKey, text, "not three coordinates in the world");
    }
  }
  if (const std::string text = Stored(kFacingKey); !text.empty()) {
    if (const auto f = ReadFacing(text)) {
      if (c) {
        c->yaw = f->x;
        c->pitch = f->y;
      }
      restored = true;
    } else {
      Unreadable(kFacingKey, text, "not a yaw and a pitch in degrees");
    }
  }
  if (const std::string name = Stored(kBlockKey); !name.empty()) {
    if (voxel::VoxelPlayer* p = player.Get()) {
      bool found = false;
      for (std::size_t i = 0; i < p->items.size() && !found; ++i)
        if (p->items[i].item && p->items[i].item->name == name) {
          p->SelectItem(static_cast<int>(i));
          found = true;
        }
      // A block the game no longer has: the first one is held, quietly.
      restored = restored || found;
    }
  }
  // Takes the raw stored texts in the order Save joins them, so the first Save after an unchanged
  // restore writes nothing.
  saved_ = Stored(kPositionKey) + "|" + Stored(kFacingKey) + "|" + Stored(kBlockKey);
  return restored;
}

void PlayerPlace::Save() {
  if (!engine::Engine::Instance().HasStorage()) return;
  voxel::FirstPersonController* c = control.Get();
  if (!c) return;
  const std::string position = PositionText(c->transform()->position());
  const std::string facing = FacingText(c->yaw, c->pitch);
  std::string block;
  if (voxel::VoxelPlayer* p = player.Get())
    if (const voxel::InventoryItem* held = p->GetSelectedItem(); held && held->item) block = held->item->name;
  const std::string all = position + "|" + facing + "|" + block;
  if (all == saved_) return;
  try {
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    engine::StorageTransaction transaction(store.storage());
    store.SetString(kPositionKey, position);
    store.SetString(kFacingKey, facing);
    // With no block in hand the name stored earlier stays.
    if (!block.empty()) store.SetString(kBlockKey, block);
    transaction.Commit();
    // Set only after the commit: when storage fails, saved_ keeps its old value and the next Save
    // tries again.
    saved_ = all;
  } catch (const engine::StorageError& e) {
    engine::Debug::LogWarning(std::string("PlayerPlace: the player's place was not saved: ") + e.what());
  }
}

void PlayerPlace::Update() {
  if (engine::Time::time() < next_save_) return;
  // Moved on before saving, so a failing save is retried after kSaveSeconds and not on every
  // frame.
  next_save_ = engine::Time::time() + kSaveSeconds;
  Save();
}

void PlayerPlace::OnApplicationPause(bool paused) {
  if (paused) Save();
}
void PlayerPlace::OnApplicationQuit() { Save(); }
void PlayerPlace::OnDestroy() { Save(); }

}  // namespace tombeck
