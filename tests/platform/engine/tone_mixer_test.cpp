/*
 * Drives a ToneMixer by hand at 8000 samples a second and judges the result from the samples
 * alone, by peak for loudness and by sign changes for pitch. Mixing a block is also what moves a
 * voice through its length, so endings and control changes are looked for in the blocks that
 * follow.
 */
#include "platform/engine/audio/tone_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 8000;

Voice MakeVoice(VoiceId id, std::string name, float length, std::string wave = "sine",
                AudioKind kind = AudioKind::kSfx, bool loop = false) {
  Voice v;
  v.id = id;
  v.clip.name = std::move(name);
  v.clip.length = length;
  v.clip.wave = std::move(wave);
  v.clip.kind = kind;
  // Effects get a fixed 400 Hz so that a test can predict their sign changes.
  v.clip.hz = kind == AudioKind::kMusic ? 0 : 400;
  v.loop = loop;
  return v;
}

struct Block {
  std::vector<float> samples;
  float Peak() const {
    float p = 0;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
  }
  int SignChanges() const {
    int n = 0;
    // Adds 1 when two neighbours lie on opposite sides of zero; a zero sample counts as positive.
    for (size_t i = 1; i < samples.size(); ++i) n += (samples[i - 1] < 0) != (samples[i] < 0);
    return n;
  }
};

// The default is 800 frames, or 0.1 s.
Block Mix(ToneMixer& m, int frames = kRate / 10) {
  Block b{std::vector<float>(static_cast<size_t>(frames))};
  m.Mix(b.samples.data(), frames);
  return b;
}

TEST(ToneMixerTest, EveryWaveSoundsWithinRangeAndEndsAfterItsLength) {
  for (const char* wave : {"sine", "triangle", "square", "noise", "chime"}) {
    ToneMixer m(kRate);
    m.Start(MakeVoice(1, "call", 0.25f, wave));
    const Block first = Mix(m);
    EXPECT_GT(first.Peak(), 0.01f) << wave;
    EXPECT_LE(first.Peak(), 1.0f) << wave;
    EXPECT_EQ(m.voiceCount(), 1u) << wave;
    Mix(m);
    Mix(m);  // 0.3 s mixed: the voice is over
    EXPECT_EQ(m.voiceCount(), 0u) << wave;
    EXPECT_EQ(Mix(m).Peak(), 0) << wave;
  }
}

TEST(ToneMixerTest, StopPauseAndVolumeTakeEffectOnTheNextBlock) {
  ToneMixer m(kRate);
  m.Start(MakeVoice(1, "idle", 10));
  EXPECT_GT(Mix(m).Peak(), 0.01f);
  m.SetPaused(1, true);
  EXPECT_EQ(Mix(m).Peak(), 0);
  m.SetPaused(1, false);
  EXPECT_GT(Mix(m).Peak(), 0.01f);
  m.SetVolume(1, 0);
  EXPECT_EQ(Mix(m).Peak(), 0);
  m.SetVolume(1, 1);
  m.Stop(1);
  EXPECT_EQ(Mix(m).Peak(), 0);
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(ToneMixerTest, PitchRaisesTheTone) {
  ToneMixer low(kRate), high(kRate);
  low.Start(MakeVoice(1, "a", 10));
  high.Start(MakeVoice(1, "a", 10));
  high.SetPitch(1, 2);
  const int lowChanges = Mix(low).SignChanges();
  const int highChanges = Mix(high).SignChanges();
  // 400 Hz for 0.1 s is 40 cycles with two sign changes each, so about 80, and pitch 2 gives about
  // 160. The margin of 4 allows for crossings at the block's edges.
  EXPECT_NEAR(highChanges, 2 * lowChanges, 4);
  EXPECT_NEAR(lowChanges, 80, 4) << "400 Hz for 0.1 s";
}

TEST(ToneMixerTest, MusicLoopsPastItsLength) {
  ToneMixer m(kRate);
  m.Start(MakeVoice(1, "bgMusic", 0.2f, "pad", AudioKind::kMusic, true));
  // Five blocks are 0.5 s, two and a half times the 0.2 s clip.
  for (int i = 0; i < 5; ++i) Mix(m);
  EXPECT_EQ(m.voiceCount(), 1u);
  EXPECT_GT(Mix(m).Peak(), 0.001f);
}

TEST(ToneMixerTest, ClipNamesPickStableScaleTones) {
  std::set<float> seen;
  for (const char* name : {"click", "win", "fly", "call", "boom", "beep", "key", "claim"}) {
    const float hz = ToneMixer::FrequencyFor(name, false);
    EXPECT_EQ(hz, ToneMixer::FrequencyFor(name, false));
    EXPECT_GE(hz, 523.0f);
    EXPECT_LT(hz, 2100.0f);
    seen.insert(hz);
  }
  // Eight names may share tones, but not all fall on a few.
  EXPECT_GE(seen.size(), 4u) << "names spread over the scale";
  EXPECT_LT(ToneMixer::FrequencyFor("bgMusic", true), 523.0f);
}

}  // namespace
}  // namespace engine
