#include "platform/audio/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

constexpr float kTau = 6.28318530718f;

struct Recipe {
  const char* name;
  float toneHz;
  float toneDrop;  // fraction the pitch falls over the sound (negative rises)
  float noise;     // 0 pure tone .. 1 pure noise
  float noiseLow;  // one-pole low-pass coefficient of the noise: small is duller
  float seconds;
  float decay;   // envelope rate, 1/s
  float level;   // the peak it is brought to
  float attack;  // seconds of the fade-in
};

struct Material {
  const char* name;
  float pitch;   // multiplies the tone
  float bright;  // replaces the noise filter
  float ringHz;  // a clear partial (glass); 0 none
};

// Levels: heard often or for long (a button, each step) is quiet; the sounds
// that answer a deed stand out a little; nothing comes near full scale, so
// several at once still leave room.
constexpr Recipe kRecipes[] = {
    {"click", 1800, 0.0f, 0.0f, 0.5f, 0.035f, 110, 0.30f, 0.002f},
    {"hit", 220, 0.2f, 0.6f, 0.4f, 0.07f, 60, 0.40f, 0.003f},
    {"pickup", 620, -0.6f, 0.0f, 0.5f, 0.10f, 30, 0.40f, 0.003f},
    {"place", 160, 0.45f, 0.45f, 0.25f, 0.12f, 35, 0.45f, 0.003f},
    {"break", 110, 0.3f, 0.8f, 0.5f, 0.20f, 22, 0.50f, 0.003f},
    // The body: a soft rising breath on a jump, a low thud on landing, and
    // steps as dull as a shoe on grass, to be heard for an hour.
    {"jump", 240, -0.5f, 0.55f, 0.12f, 0.14f, 20, 0.22f, 0.015f},
    {"land", 85, 0.35f, 0.5f, 0.08f, 0.13f, 30, 0.30f, 0.004f},
    {"footstep", 120, 0.2f, 0.8f, 0.06f, 0.07f, 55, 0.12f, 0.004f},
    {"splash", 300, 0.3f, 0.9f, 0.35f, 0.35f, 9, 0.30f, 0.01f},
};

constexpr Material kMaterials[] = {
    {"stone", 1.0f, 0.55f, 0}, {"wood", 0.8f, 0.35f, 0},    {"dirt", 0.6f, 0.2f, 0},  {"sand", 0.7f, 0.7f, 0},
    {"leaves", 1.3f, 0.8f, 0}, {"glass", 2.2f, 0.9f, 2400}, {"water", 0.5f, 0.3f, 0},
};

// Cues: short runs of soft bell notes. A note is a frequency and its start;
// it fades in, and fades out as the next one comes in (a crossfade), so the
// line moves from note to note without a click; the last one rings for
// `ring` seconds, a fifth above it quietly in the same voice.
struct Note {
  float hz;
  float at;
};
struct Chime {
  const char* name;
  Note notes[5];
  int count;
  float ring;
  float level;
};

constexpr float kNoteAttack = 0.008f;
constexpr float kCrossfade = 0.035f;

constexpr Chime kChimes[] = {
    // the site is taken: a rising fourth
    {"reserve", {{523.3f, 0}, {698.5f, 0.09f}}, 2, 0.30f, 0.45f},
    // a tap that found nothing to fill: one low, dull note
    {"miss", {{196.0f, 0}}, 1, 0.16f, 0.35f},
    // a refused press: a falling minor third, low and soft
    {"cancel", {{329.6f, 0}, {277.2f, 0.08f}}, 2, 0.16f, 0.40f},
    // a finished house: a major arpeggio up to the octave
    {"complete", {{523.3f, 0}, {659.3f, 0.11f}, {784.0f, 0.22f}, {1046.5f, 0.33f}}, 4, 0.55f, 0.50f},
    // a new level: quick steps up, the top held longer
    {"levelup", {{392.0f, 0}, {523.3f, 0.07f}, {659.3f, 0.14f}, {784.0f, 0.21f}, {1046.5f, 0.28f}}, 5, 0.7f, 0.50f},
};

// 0 → 1 along half a cosine over `length`: no corner at either end.
float Smooth(float t, float length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  return 0.5f - 0.5f * std::cos(3.14159265f * t / length);
}

std::vector<float> SynthesizeChime(const Chime& chime, int sample_rate) {
  const float rate = static_cast<float>(sample_rate);
  const float length = chime.notes[chime.count - 1].at + chime.ring;
  const auto count = static_cast<std::size_t>(length * rate);
  std::vector<float> out(count, 0.0f);
  for (int n = 0; n < chime.count; ++n) {
    const Note& note = chime.notes[n];
    const bool last = n + 1 == chime.count;
    // A note held until the next begins, then crossfaded out; the last rings.
    const float held = last ? chime.ring : chime.notes[n + 1].at - note.at;
    const float sounding = last ? chime.ring : held + kCrossfade;
    const auto first = static_cast<std::size_t>(note.at * rate);
    for (std::size_t i = first; i < count; ++i) {
      const float t = static_cast<float>(i - first) / rate;
      if (t >= sounding) break;
      float env = Smooth(t, kNoteAttack) * std::exp(-t * 3.0f / chime.ring);
      if (!last) env *= 1 - Smooth(t - held, kCrossfade);
      out[i] += env * (std::sin(kTau * note.hz * t) + 0.25f * std::sin(kTau * note.hz * 1.5f * t));
    }
  }
  return out;
}

// The last stretch fades to zero along a half cosine so the end never clicks;
// the peak is brought to `level`.
void Finish(std::vector<float>& out, int sample_rate, float level, float fade_seconds) {
  const std::size_t count = out.size();
  const std::size_t fade = std::min<std::size_t>(count, static_cast<std::size_t>(fade_seconds * sample_rate));
  for (std::size_t k = 0; k < fade; ++k) out[count - 1 - k] *= Smooth(static_cast<float>(k), static_cast<float>(fade));
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  if (peak > 0)
    for (float& v : out) v *= level / peak;
}

}  // namespace

std::optional<std::vector<float>> SynthesizeSound(const std::string& name, int sample_rate) {
  if (sample_rate <= 0) return std::nullopt;
  for (const Chime& chime : kChimes)
    if (name == chime.name) {
      std::vector<float> out = SynthesizeChime(chime, sample_rate);
      Finish(out, sample_rate, chime.level, 0.03f);
      return out;
    }
  const std::size_t underscore = name.find('_');
  const std::string base = name.substr(0, underscore);
  const std::string material = underscore == std::string::npos ? "" : name.substr(underscore + 1);
  const Recipe* recipe = nullptr;
  for (const Recipe& r : kRecipes)
    if (base == r.name) recipe = &r;
  if (!recipe) return std::nullopt;
  Material m{"", 1.0f, recipe->noiseLow, 0};
  for (const Material& row : kMaterials)
    if (material == row.name) m = row;

  const auto count = static_cast<std::size_t>(recipe->seconds * static_cast<float>(sample_rate));
  std::vector<float> out(count);
  std::uint32_t seed = 0x9E3779B9u;
  for (char c : name) seed = seed * 31 + static_cast<unsigned char>(c);
  float low = 0, phase = 0, ring_phase = 0;
  const float rate = static_cast<float>(sample_rate);
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / rate;
    const float env = Smooth(t, recipe->attack) * std::exp(-t * recipe->decay);
    const float freq = recipe->toneHz * m.pitch * (1 - recipe->toneDrop * t / recipe->seconds);
    phase += kTau * freq / rate;
    seed = seed * 1664525u + 1013904223u;
    const float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    low += m.bright * (white - low);
    float s = (1 - recipe->noise) * std::sin(phase) + recipe->noise * low * 1.6f;
    if (m.ringHz > 0) {
      ring_phase += kTau * m.ringHz / rate;
      s += 0.35f * std::sin(ring_phase) * std::exp(-t * 12);
    }
    out[i] = s * env;
  }
  Finish(out, sample_rate, recipe->level, 0.004f);
  return out;
}

}  // namespace platform
