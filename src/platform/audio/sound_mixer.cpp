/*
 * Play appends voices that share one cached buffer per name, and Mix advances them all, dropping
 * each in the call that reaches its end.
 */
#include "platform/audio/sound_mixer.h"

#include <algorithm>

#include "platform/audio/sound_synth.h"

namespace platform {

bool SoundMixer::Play(const std::string& name, float volume) {
  if (muted_) return false;
  auto it = sounds_.find(name);
  if (it == sounds_.end()) {
    auto made = SynthesizeSound(name, rate_);
    // Unknown names are remembered as such, so they are not synthesized again.
    it = sounds_.emplace(name, made ? std::make_shared<const std::vector<float>>(std::move(*made)) : nullptr).first;
  }
  if (!it->second) return false;
  // Voices are appended, so the front one is the oldest.
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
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
    // The mono sample goes to every channel. The position stays in the voice, so a sound longer
    // than this buffer resumes in the next call.
    for (int f = 0; f < frames && v.position < s.size(); ++f, ++v.position)
      for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(f * channels + c)] += s[v.position] * v.volume;
  }
  // Clipped after summing: two voices at 0.8 give 1.6, cut to 1.
  for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  std::erase_if(voices_, [](const Voice& v) { return v.position >= v.samples->size(); });
}

}  // namespace platform
