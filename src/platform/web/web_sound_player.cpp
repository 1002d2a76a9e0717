// Sound in the browser: the same procedural sounds (sound_synth.h) played
// through the page's Web Audio. Each sound is made once and kept by the
// page; browsers start audio only after a touch or a key, so the context is
// resumed on the first one (sounds before it are silent, as on a muted phone).
#include <emscripten/emscripten.h>

#include <set>

#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/sound_synth.h"

// clang-format off
EM_JS(int, tombeck_audio_open, (), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  const audio = Module.tombeckAudio = {context: new Context(), buffers: {}, playing: 0, played: 0};
  const resume = () => { if (audio.context.state !== "running") audio.context.resume(); };
  for (const name of ["pointerdown", "touchend", "keydown"]) window.addEventListener(name, resume, {capture: true});
  return audio.context.sampleRate | 0;
});
EM_JS(void, tombeck_audio_add, (const char* name, const float* samples, int count, int rate), {
  const audio = Module.tombeckAudio;
  const buffer = audio.context.createBuffer(1, count, rate);
  buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
  audio.buffers[UTF8ToString(name)] = buffer;
});
EM_JS(int, tombeck_audio_play, (const char* name, float volume), {
  const audio = Module.tombeckAudio;
  if (audio.context.state !== "running") return 0;
  const source = audio.context.createBufferSource();
  source.buffer = audio.buffers[UTF8ToString(name)];
  const gain = audio.context.createGain();
  gain.gain.value = volume;
  source.connect(gain).connect(audio.context.destination);
  audio.playing++;
  audio.played++;
  source.onended = () => audio.playing--;
  source.start();
  return 1;
});
EM_JS(int, tombeck_audio_playing, (), { return Module.tombeckAudio ? Module.tombeckAudio.playing : 0; });
EM_JS(void, tombeck_audio_close, (), {
  if (Module.tombeckAudio) Module.tombeckAudio.context.close();
  Module.tombeckAudio = null;
});
// clang-format on

namespace platform {
namespace {
// Names made so far, and the ones no recipe makes (not asked again). The page
// mixes, so the mixer (the desktop's) stays unused.
std::set<std::string> made, unknown;
}  // namespace

SoundPlayer::SoundPlayer() {
  const int rate = tombeck_audio_open();
  device_ = rate > 0 ? static_cast<std::uint32_t>(rate) : 0;  // the slot holds the page's sample rate
  made.clear();
  unknown.clear();
}

SoundPlayer::~SoundPlayer() {
  if (device_) tombeck_audio_close();
}

bool SoundPlayer::Play(const std::string& name, float volume) {
  if (muted_ || !device_ || unknown.count(name)) return false;
  if (!made.count(name)) {
    const auto samples = SynthesizeSound(name, static_cast<int>(device_));
    if (!samples || samples->empty()) {
      unknown.insert(name);
      return false;
    }
    tombeck_audio_add(name.c_str(), samples->data(), static_cast<int>(samples->size()), static_cast<int>(device_));
    made.insert(name);
  }
  return tombeck_audio_play(name.c_str(), volume) != 0;
}

void SoundPlayer::SetMuted(bool muted) { muted_ = muted; }

std::size_t SoundPlayer::playing() const { return static_cast<std::size_t>(tombeck_audio_playing()); }

}  // namespace platform
