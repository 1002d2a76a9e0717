#include "platform/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound_synth.h"

namespace platform {

float SoundMixer::Limit(float v) {
  // Below the knee the sum passes untouched; above it bends smoothly towards
  // kCeiling, so even many sounds at once never reach full scale or clip.
  const float a = std::abs(v);
  if (a <= kKnee) return v;
  const float room = kCeiling - kKnee;
  const float bent = kKnee + room * std::tanh((a - kKnee) / room);
  return v < 0 ? -bent : bent;
}

bool SoundMixer::Play(const std::string& name, float volume) {
  if (muted_) return false;
  auto it = sounds_.find(name);
  if (it == sounds_.end()) {
    auto made = SynthesizeSound(name, rate_);
    // Unknown names are remembered as such, so they are not synthesized again.
    it = sounds_.emplace(name, made ? std::make_shared<const std::vector<float>>(std::move(*made)) : nullptr).first;
  }
  if (!it->second) return false;
  // Too many at once: the oldest still sounding fades out quickly rather than
  // stopping dead, which would click.
  std::size_t sounding = 0;
  for (const Voice& v : voices_) sounding += v.fadeLeft < 0 ? 1 : 0;
  if (sounding >= kMaxVoices)
    for (Voice& v : voices_)
      if (v.fadeLeft < 0) {
        v.fadeLeft = v.fadeLength = std::max(1, rate_ * kStealFadeMs / 1000);
        break;
      }
  voices_.push_back(Voice{it->second, 0, volume});
  return true;
}

void SoundMixer::SetMuted(bool muted) {
  muted_ = muted;
  if (muted_) voices_.clear();
}

void SoundMixer::Mix(float* out, int frames, int channels) {
  const std::size_t n = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
  std::fill(out, out + n, 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *v.samples;
    for (int f = 0; f < frames && v.position < s.size(); ++f, ++v.position) {
      float gain = v.volume;
      if (v.fadeLeft >= 0) {
        if (v.fadeLeft == 0) {
          v.position = s.size();
          break;
        }
        gain *= static_cast<float>(v.fadeLeft) / static_cast<float>(v.fadeLength);
        --v.fadeLeft;
      }
      for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(f * channels + c)] += s[v.position] * gain;
    }
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = Limit(out[i]);
  std::erase_if(voices_, [](const Voice& v) { return v.position >= v.samples->size(); });
}

}  // namespace platform
