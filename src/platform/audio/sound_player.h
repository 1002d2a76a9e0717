#pragma once
// Sound on the desktop: the default SDL audio device fed by a SoundMixer
// (desktop/sound_player.cpp); the browser defines the same class over Web
// Audio (web/web_sound_player.cpp).
// Where no device opens (a server, CI) the player logs that once and stays
// silent, but keeps its mute state, so the game behaves the same.
//
// Wiring: the voxel world's OnSound(name, position) and the interface clicks
// call Play; the settings' sound switch calls SetMuted(!on).
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SoundMixer;

class SoundPlayer {
 public:
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  bool isAvailable() const { return device_ != 0; }
  // False when muted, unknown, or there is no device.
  bool Play(const std::string& name, float volume = 1);
  void SetMuted(bool muted);
  bool isMuted() const { return muted_; }
  // Voices still sounding (tests).
  std::size_t playing() const;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  int channels_ = 2;
  bool muted_ = false;
  std::unique_ptr<SoundMixer> mixer_;
};

}  // namespace platform
