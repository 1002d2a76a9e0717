// The desktop's SoundPlayer (platform/audio/sound_player.h): the default SDL
// audio device fed by a SoundMixer.
#include "platform/audio/sound_player.h"

#include <SDL.h>

#include "engine/debug_log.h"
#include "platform/audio/sound_mixer.h"

namespace platform {

// Failure to get audio is logged and not thrown, so the game runs on without sound.
SoundPlayer::SoundPlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Debug::LogWarning(std::string("Sound: no audio (") + SDL_GetError() + "); sounds are off");
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &SoundPlayer::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The device may keep its own rate and channel count, but not its own sample format: SDL
  // converts, so the callback can write floats.
  device_ =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    engine::Debug::LogWarning(std::string("Sound: no audio device (") + SDL_GetError() + "); sounds are off");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // A newly opened device is paused. The channel count and the mixer must be set before it is
  // started below, because the callback uses both.
  channels_ = have.channels;
  mixer_ = std::make_unique<SoundMixer>(have.freq);
  SDL_PauseAudioDevice(device_, 0);
}

SoundPlayer::~SoundPlayer() {
  if (!device_) return;
  // Closing the device ends the callbacks, which still use the mixer.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* player = static_cast<SoundPlayer*>(self);
  // A frame is one sample for each channel: 4096 bytes in stereo are 4096 / 4 / 2 = 512 frames.
  const int frames = bytes / static_cast<int>(sizeof(float)) / player->channels_;
  player->mixer_->Mix(reinterpret_cast<float*>(stream), frames, player->channels_);
}

bool SoundPlayer::Play(const std::string& name, float volume) {
  if (muted_ || !device_) return false;
  // The callback runs on SDL's audio thread; the lock keeps it out while the mixer is in use here.
  SDL_LockAudioDevice(device_);
  const bool started = mixer_->Play(name, volume);
  SDL_UnlockAudioDevice(device_);
  return started;
}

void SoundPlayer::SetMuted(bool muted) {
  muted_ = muted;
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_->SetMuted(muted);
  SDL_UnlockAudioDevice(device_);
}

std::size_t SoundPlayer::playing() const {
  if (!device_) return 0;
  SDL_LockAudioDevice(device_);
  const std::size_t n = mixer_->voices();
  SDL_UnlockAudioDevice(device_);
  return n;
}

}  // namespace platform
