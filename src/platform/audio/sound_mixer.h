#pragma once
// Plays sounds into an interleaved float buffer: the sounds are made once per
// name (sound_synth.h) and kept; each Play starts a voice; voices are summed
// and clipped to -1..1. At most kMaxVoices play at once (a new one replaces
// the oldest). Muting stops every voice and makes Play do nothing. Not
// thread-safe: SoundPlayer calls it under the audio device's lock.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class SoundMixer {
 public:
  static constexpr std::size_t kMaxVoices = 16;

  explicit SoundMixer(int sample_rate) : rate_(sample_rate) {}

  // False when muted or when no sound has that name.
  bool Play(const std::string& name, float volume = 1);
  void SetMuted(bool muted);
  bool isMuted() const { return muted_; }
  void Mix(float* out, int frames, int channels);
  std::size_t voices() const { return voices_.size(); }
  int sampleRate() const { return rate_; }

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;
    float volume = 1;
  };
  int rate_;
  bool muted_ = false;
  std::unordered_map<std::string, std::shared_ptr<const std::vector<float>>> sounds_;
  std::vector<Voice> voices_;
};

}  // namespace platform
