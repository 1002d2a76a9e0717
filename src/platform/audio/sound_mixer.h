#pragma once
// Plays sounds into an interleaved float buffer: the sounds are made once per
// name (sound_synth.h) and kept; each Play starts a voice; voices are summed
// and the sum passes a soft limiter (Limit) that never reaches full scale.
// At most kMaxVoices sound at once: a new one fades the oldest out over
// kStealFadeMs. Muting stops every voice and makes Play do nothing. Not
// thread-safe: SoundPlayer calls it under the audio device's lock.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class SoundMixer {
 public:
  static constexpr std::size_t kMaxVoices = 16;
  static constexpr int kStealFadeMs = 6;
  // The limiter: untouched up to the knee, bent smoothly towards the ceiling above it.
  static constexpr float kKnee = 0.6f;
  static constexpr float kCeiling = 0.98f;
  static float Limit(float v);

  explicit SoundMixer(int sample_rate) : rate_(sample_rate) {}

  // False when muted or when no sound has that name.
  bool Play(const std::string& name, float volume = 1);
  void SetMuted(bool muted);
  bool isMuted() const { return muted_; }
  void Mix(float* out, int frames, int channels);
  // Voices still playing, fading ones included.
  std::size_t voices() const { return voices_.size(); }
  int sampleRate() const { return rate_; }

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;
    float volume = 1;
    int fadeLeft = -1;  // samples of its fade-out left; -1 while sounding in full
    int fadeLength = 0;
  };
  int rate_;
  bool muted_ = false;
  std::unordered_map<std::string, std::shared_ptr<const std::vector<float>>> sounds_;
  std::vector<Voice> voices_;
};

}  // namespace platform
