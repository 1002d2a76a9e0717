// Procedural sounds, the mixer, and the SDL player on SDL's dummy device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/sound_synth.h"

namespace {

// Samples per second: a 0.25 s limit is 12,000 samples and a 1 s limit 48,000.
constexpr int kRate = 48000;

float Peak(const std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

// The largest bend between neighbouring samples: what is left of a sample
// once the straight line through its neighbours is taken away. A tone of
// frequency f and amplitude a bends by a·(1 − cos 2πf/rate); a step or a
// corner (a click) bends by far more than its tones do.
float Bend(const std::vector<float>& s, std::size_t stride = 1) {
  float most = 0;
  for (std::size_t i = stride; i + stride < s.size(); i += stride)
    most = std::max(most, std::abs(s[i] - 0.5f * (s[i - stride] + s[i + stride])));
  return most;
}

float ToneBend(float hz, float amplitude) { return amplitude * (1 - std::cos(6.2831853f * hz / kRate)); }

TEST(SoundSynthTest, EveryNameTheGamePlaysIsShortWellUnderFullScaleAndEndsSilent) {
  // Block and interface sounds stay under a quarter second; the build loop's
  // chimes may ring up to a second. The peaks: nothing near full scale, and
  // what is heard all the time (clicks, footsteps) quiet enough for an hour.
  struct Case {
    const char* name;
    double maxSeconds;
    float maxPeak;
  };
  const Case cases[] = {{"click", 0.25, 0.3f},       {"hit", 0.25, 0.5f},          {"pickup", 0.25, 0.5f},
                        {"place", 0.25, 0.5f},       {"break", 0.25, 0.5f},        {"place_stone", 0.25, 0.5f},
                        {"place_wood", 0.25, 0.5f},  {"break_glass", 0.25, 0.5f},  {"break_leaves", 0.25, 0.5f},
                        {"place_water", 0.25, 0.5f}, {"place_marble", 0.25, 0.5f}, {"reserve", 1.0, 0.5f},
                        {"miss", 1.0, 0.5f},         {"complete", 1.0, 0.5f},      {"levelup", 1.0, 0.5f},
                        {"cancel", 0.5, 0.45f},      {"jump", 0.25, 0.25f},        {"land", 0.25, 0.3f},
                        {"footstep", 0.25, 0.15f},   {"splash", 0.5, 0.3f}};
  for (const auto& [name, max_seconds, max_peak] : cases) {
    const auto s = platform::SynthesizeSound(name, kRate);
    ASSERT_TRUE(s.has_value()) << name;
    ASSERT_FALSE(s->empty()) << name;
    EXPECT_LE(s->size(), static_cast<std::size_t>(kRate * max_seconds)) << name;
    EXPECT_GT(Peak(*s), 0.1f) << name << " is heard";
    EXPECT_LE(Peak(*s), max_peak + 1e-6f) << name;
    EXPECT_EQ(s->back(), 0.0f) << name;
    EXPECT_LT(std::abs(s->front()), 0.01f) << name << " starts from silence";
  }
  EXPECT_FALSE(platform::SynthesizeSound("boom", kRate).has_value());
  EXPECT_EQ(*platform::SynthesizeSound("place_stone", kRate), *platform::SynthesizeSound("place_stone", kRate));
  EXPECT_NE(*platform::SynthesizeSound("place_stone", kRate), *platform::SynthesizeSound("place_wood", kRate));
  // Each cue must be told apart by ear: no two share their samples.
  const char* cues[] = {"reserve", "miss", "complete", "levelup", "click", "cancel", "jump", "land", "footstep"};
  for (const char* a : cues)
    for (const char* b : cues) {
      if (a != b) {
        EXPECT_NE(*platform::SynthesizeSound(a, kRate), *platform::SynthesizeSound(b, kRate)) << a << " " << b;
      }
    }
}

TEST(SoundSynthTest, TheChimesNotesChangeWithoutAClick) {
  // Each chime bends no more than its highest partial (a fifth above its top
  // note) does at the chime's peak: a note that started or stopped with a
  // corner would bend several times that.
  struct Case {
    const char* name;
    float topHz;
  };
  for (const auto& [name, top] : {Case{"reserve", 698.5f}, Case{"complete", 1046.5f}, Case{"levelup", 1046.5f},
                                  Case{"cancel", 329.6f}, Case{"miss", 196.0f}}) {
    const auto s = *platform::SynthesizeSound(name, kRate);
    EXPECT_LT(Bend(s), 1.3f * ToneBend(top * 1.5f, Peak(s))) << name;
  }
}

// A build press: the button's click, the reservation chime and the block's
// sound start together; a finished house adds the arpeggio over a placement.
// Together they must neither clip nor reach full scale.
TEST(SoundMixerTest, SoundsTogetherNeverClip) {
  for (const auto& names : {std::vector<std::string>{"click", "reserve", "place_stone"},
                            std::vector<std::string>{"complete", "place_wood", "click", "levelup"},
                            std::vector<std::string>{"break", "break", "hit", "hit", "complete", "reserve"}}) {
    platform::SoundMixer mixer(kRate);
    for (const auto& n : names) ASSERT_TRUE(mixer.Play(n));
    std::vector<float> out(kRate * 2);
    mixer.Mix(out.data(), kRate, 2);
    EXPECT_LT(Peak(out), platform::SoundMixer::kCeiling) << names.front();
    int full = 0;
    for (float v : out) full += std::abs(v) >= 0.999f ? 1 : 0;
    EXPECT_EQ(full, 0) << names.front();
  }
  // The limiter bends smoothly: it passes the quiet and never overshoots.
  for (float v : {0.0f, 0.3f, -0.59f}) EXPECT_EQ(platform::SoundMixer::Limit(v), v);
  float last = 0;
  for (float v = 0; v < 20; v += 0.01f) {
    const float y = platform::SoundMixer::Limit(v);
    EXPECT_GE(y, last);
    EXPECT_LT(y, platform::SoundMixer::kCeiling + 1e-6f);
    EXPECT_EQ(platform::SoundMixer::Limit(-v), -y);
    last = y;
  }
}

TEST(SoundMixerTest, AVoiceMadeRoomForFadesOutInsteadOfStoppingDead) {
  platform::SoundMixer mixer(kRate);
  // The oldest voice is the only one heard; the others and the newcomer are silent.
  mixer.Play("levelup", 1);
  for (std::size_t i = 1; i < platform::SoundMixer::kMaxVoices; ++i) mixer.Play("levelup", 0);
  std::vector<float> out(2048);
  mixer.Mix(out.data(), 1024, 2);  // mid-note
  const float tone = ToneBend(1046.5f * 1.5f, Peak(out));
  mixer.Play("footstep", 0);
  mixer.Mix(out.data(), 1024, 2);
  EXPECT_LT(Bend(out, 2), 1.5f * tone) << "no click where the oldest voice left";
}

TEST(SoundMixerTest, VoicesSumAndEnd) {
  platform::SoundMixer mixer(kRate);
  EXPECT_FALSE(mixer.Play("boom"));
  const auto click = *platform::SynthesizeSound("click", kRate);
  ASSERT_TRUE(mixer.Play("click", 0.5f));
  ASSERT_TRUE(mixer.Play("click", 0.5f));
  std::vector<float> out(256 * 2);
  mixer.Mix(out.data(), 256, 2);
  for (int f = 0; f < 256; ++f) {
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(f * 2)], click[static_cast<std::size_t>(f)]);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(f * 2 + 1)], click[static_cast<std::size_t>(f)]);
  }
  for (int i = 0; i < 4; ++i) mixer.Play("click", 1);
  mixer.Mix(out.data(), 256, 2);
  for (float v : out) EXPECT_LE(std::abs(v), 1.0f);
  std::vector<float> rest(click.size() * 2);
  mixer.Mix(rest.data(), static_cast<int>(click.size()), 2);
  EXPECT_EQ(mixer.voices(), 0u);
  mixer.Mix(out.data(), 256, 2);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

TEST(SoundMixerTest, MuteStopsAndRefusesAndTheVoiceCountIsBounded) {
  platform::SoundMixer mixer(kRate);
  for (std::size_t i = 0; i < platform::SoundMixer::kMaxVoices + 5; ++i) mixer.Play("place_stone");
  std::vector<float> out(2 * kRate / 100);
  mixer.Mix(out.data(), kRate / 100, 2);  // the faded ones are gone after their fade
  EXPECT_EQ(mixer.voices(), platform::SoundMixer::kMaxVoices);
  mixer.SetMuted(true);
  EXPECT_EQ(mixer.voices(), 0u);
  EXPECT_FALSE(mixer.Play("click"));
  mixer.SetMuted(false);
  EXPECT_TRUE(mixer.Play("click"));
}

TEST(SoundPlayerTest, PlaysOnTheDeviceAndHonoursMute) {
  // Has to come before the player is constructed, because SDL picks its audio driver when audio is
  // initialised. The last argument replaces a value already in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SoundPlayer player;
  if (!player.isAvailable()) GTEST_SKIP() << "no SDL audio driver";
  EXPECT_TRUE(player.Play("break_wood"));
  player.SetMuted(true);
  EXPECT_EQ(player.playing(), 0u);
  EXPECT_FALSE(player.Play("click"));
  EXPECT_TRUE(player.isMuted());
}

}  // namespace
