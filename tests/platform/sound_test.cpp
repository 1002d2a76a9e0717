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

TEST(SoundSynthTest, EveryNameTheGamePlaysIsShortLoudEnoughAndEndsSilent) {
  // Block and interface sounds stay under a quarter second; the build loop's
  // chimes may ring up to a second.
  struct Case {
    const char* name;
    double maxSeconds;
  };
  const Case cases[] = {{"click", 0.25},        {"hit", 0.25},         {"pickup", 0.25},       {"place", 0.25},
                        {"break", 0.25},        {"place_stone", 0.25}, {"place_wood", 0.25},   {"break_glass", 0.25},
                        {"break_leaves", 0.25}, {"place_water", 0.25}, {"place_marble", 0.25}, {"reserve", 1.0},
                        {"miss", 1.0},          {"complete", 1.0},     {"levelup", 1.0}};
  for (const auto& [name, max_seconds] : cases) {
    const auto s = platform::SynthesizeSound(name, kRate);
    ASSERT_TRUE(s.has_value()) << name;
    ASSERT_FALSE(s->empty()) << name;
    EXPECT_LE(s->size(), static_cast<std::size_t>(kRate * max_seconds)) << name;
    // The largest absolute sample has to lie within 0.01 of 0.8, which rules out sounds that are
    // too quiet as well as ones near clipping.
    float peak = 0;
    for (float v : *s) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.8f, 0.01f) << name;
    // Exactly zero, not just small: a sound cut off at another value would end in an audible
    // click.
    EXPECT_EQ(s->back(), 0.0f) << name;
  }
  EXPECT_FALSE(platform::SynthesizeSound("boom", kRate).has_value());
  // Two separate calls must agree sample for sample, so synthesis may not depend on state left by
  // an earlier call.
  EXPECT_EQ(*platform::SynthesizeSound("place_stone", kRate), *platform::SynthesizeSound("place_stone", kRate));
  EXPECT_NE(*platform::SynthesizeSound("place_stone", kRate), *platform::SynthesizeSound("place_wood", kRate));
  // Each cue must be told apart by ear: no two chimes share their samples.
  const char* cues[] = {"reserve", "miss", "complete", "levelup", "click"};
  for (const char* a : cues)
    for (const char* b : cues) {
      // A name paired with itself is skipped, since equal names give equal samples.
      if (a != b) {
        EXPECT_NE(*platform::SynthesizeSound(a, kRate), *platform::SynthesizeSound(b, kRate)) << a << " " << b;
      }
    }
}

TEST(SoundMixerTest, VoicesSumClipAndEnd) {
  platform::SoundMixer mixer(kRate);
  EXPECT_FALSE(mixer.Play("boom"));
  const auto click = *platform::SynthesizeSound("click", kRate);
  // Two voices at half volume started together add up to the original, 0.5 * s + 0.5 * s = s, so
  // the mix can be compared with the synthesized samples directly.
  ASSERT_TRUE(mixer.Play("click", 0.5f));
  ASSERT_TRUE(mixer.Play("click", 0.5f));
  // 256 frames of two interleaved channels: frame f has its left sample at f * 2 and its right one
  // at f * 2 + 1.
  std::vector<float> out(256 * 2);
  mixer.Mix(out.data(), 256, 2);
  for (int f = 0; f < 256; ++f) {
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(f * 2)], click[static_cast<std::size_t>(f)]);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(f * 2 + 1)], click[static_cast<std::size_t>(f)]);
  }
  // Four full-volume voices in step could reach 4 * 0.8 = 3.2, on top of the two already playing,
  // so the bound of 1 holds only if the mixer limits the sum.
  for (int i = 0; i < 4; ++i) mixer.Play("click", 1);
  mixer.Mix(out.data(), 256, 2);
  for (float v : out) EXPECT_LE(std::abs(v), 1.0f);
  // The newest voices have already played 256 frames, so mixing one more full click length runs
  // every voice past its end.
  std::vector<float> rest(click.size() * 2);
  mixer.Mix(rest.data(), static_cast<int>(click.size()), 2);
  EXPECT_EQ(mixer.voices(), 0u);
  // `out` still holds the loud mix from before; silence afterwards shows that Mix overwrites the
  // buffer even with no voices left.
  mixer.Mix(out.data(), 256, 2);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

TEST(SoundMixerTest, MuteStopsAndRefusesAndTheVoiceCountIsBounded) {
  platform::SoundMixer mixer(kRate);
  // Nothing is mixed in this loop, so no voice can end and make room; the five extra calls meet a
  // full mixer.
  for (std::size_t i = 0; i < platform::SoundMixer::kMaxVoices + 5; ++i) mixer.Play("place_stone");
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
