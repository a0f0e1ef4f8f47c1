/*
 * Drives an audio source through a headless app and checks what reaches the recording backend.
 * Calls on the source or the mixer act on voices, and the backend notes the changes as events with
 * their clip, volume and time. Time moves as a test calls Step, 60 frames to a second, so lengths
 * and delays can be checked to the exact frame. Where earlier events would get in the way, the
 * test clears the recorder first.
 */
#include "platform/engine/audio/audio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "support/log_capture.h"

namespace engine {
namespace {

using Kind = AudioEvent::Kind;

AudioClip Effect(std::string name, float length) {
  AudioClip c;
  c.name = std::move(name);
  c.length = length;
  return c;
}

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : app(Options()) {
    source = app.engine().CreateObject("Bird")->AddComponent<AudioSource>();
    source->clip = Effect("wing", 0.5f);
    app.Step();  // the first frame has no delta; the source starts
  }
  // Static because it runs while app is being built, before the fixture's members exist.
  static HeadlessOptions Options() {
    HeadlessOptions o;
    o.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return o;
  }
  Audio& audio() { return app.engine().audio(); }
  // Looked up at each call because SetBackend replaces the recorder; a kept reference would then
  // point at the old one.
  NullAudioBackend& rec() { return *audio().recorder(); }
  double now() { return app.engine().time().unscaledTime(); }
  std::vector<Kind> Kinds() {
    std::vector<Kind> out;
    for (const auto& e : rec().events()) out.push_back(e.kind);
    return out;
  }

  HeadlessApp app;
  AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayRecordsTheClipSourceVolumePitchAndTime) {
  source->SetVolume(0.8f);
  source->SetPitch(1.05f);
  const double t0 = now();
  source->Play();
  // Volume and pitch set on a silent source record nothing, so the play is the one event.
  ASSERT_EQ(rec().events().size(), 1u);
  const AudioEvent& e = rec().events()[0];
  EXPECT_EQ(e.kind, Kind::kPlay);
  EXPECT_EQ(e.clip, "wing");
  EXPECT_EQ(e.source, "Bird");
  EXPECT_FLOAT_EQ(e.volume, 0.8f);
  EXPECT_FLOAT_EQ(e.pitch, 1.05f);
  EXPECT_DOUBLE_EQ(e.time, t0);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, AClipPlayedOnceStopsAfterItsLengthOverThePitch) {
  struct Case {
    float pitch;
    bool loop;
    int framesToEnd;  // -1: never ends
  };
  // Frames are length over pitch at 60 a second: 0.5 s takes 30 at pitch 1, 15 at pitch 2 and 60
  // at pitch 0.5.
  for (const Case c : {Case{1, false, 30}, Case{2, false, 15}, Case{0.5f, false, 60}, Case{1, true, -1}}) {
    source->Stop();
    rec().Clear();
    source->loop = c.loop;
    source->SetPitch(c.pitch);
    source->Play();
    int frames = 0;
    // The limit of 200 ends the loop for the looping clip and is far above the longest finite case
    // of 60.
    while (source->isPlaying() && frames < 200) {
      app.Step();
      ++frames;
    }
    if (c.framesToEnd < 0) {
      EXPECT_TRUE(source->isPlaying());
      EXPECT_TRUE(rec().EventsOf(Kind::kEnd).empty());
    } else {
      EXPECT_EQ(frames, c.framesToEnd) << "pitch " << c.pitch;
      EXPECT_EQ(rec().EventsOf(Kind::kEnd, "wing").size(), 1u);
    }
  }
}

TEST_F(AudioTest, OneShotsOverlapAtTheirOwnVolume) {
  source->SetVolume(0.5f);
  source->clip = Effect("idle", 10);
  source->Play();
  source->PlayOneShot(Effect("call", 0.2f), 0.4f);
  source->PlayOneShot(Effect("call", 0.2f));
  const auto shots = rec().EventsOf(Kind::kOneShot, "call");
  ASSERT_EQ(shots.size(), 2u);
  // The one-shot's own scale multiplies the source's volume: 0.5 * 0.4 = 0.2. Left out, it counts
  // as 1.
  EXPECT_FLOAT_EQ(shots[0].volume, 0.2f);
  EXPECT_FLOAT_EQ(shots[1].volume, 0.5f);
  EXPECT_EQ(source->oneShotsPlaying(), 2u);
  // 12 frames are 0.2 s, just the length of the two calls, while the 10 s clip has far to go.
  app.Step(12);
  EXPECT_EQ(source->oneShotsPlaying(), 0u);
  EXPECT_EQ(rec().EventsOf(Kind::kEnd, "call").size(), 2u);
  EXPECT_TRUE(source->isPlaying()) << "one-shots do not touch the clip";
}

TEST_F(AudioTest, DelayedPlayStartsAfterItsDelayInRealTime) {
  app.engine().time().SetTimeScale(0);  // a paused game still hears its music start
  const double t0 = now();
  source->PlayDelayed(0.5f);
  EXPECT_TRUE(source->isPlaying()) << "a scheduled source counts as playing";
  // 0.5 s is 30 frames, so after 29 nothing may have started.
  app.Step(29);
  EXPECT_TRUE(rec().EventsOf(Kind::kPlay).empty());
  app.Step(1);
  const auto plays = rec().EventsOf(Kind::kPlay, "wing");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_NEAR(plays[0].time - t0, 0.5, 1e-9);
}

TEST_F(AudioTest, StopEndsEverythingIncludingAPendingDelayedPlay) {
  source->clip = Effect("music", 10);
  source->Play();
  source->PlayOneShot(Effect("call", 5));
  source->Stop();
  EXPECT_EQ(rec().EventsOf(Kind::kStop).size(), 2u);
  EXPECT_FALSE(source->isPlaying());
  source->PlayDelayed(0.3f);
  source->Stop();
  // The delay of 0.3 s is 18 frames, so 40 are enough for a start that was not cancelled to show.
  // The one play counted below is the first Play above.
  app.Step(40);
  EXPECT_EQ(rec().EventsOf(Kind::kPlay).size(), 1u) << "the cancelled delayed play never starts";
  EXPECT_EQ(audio().liveVoices(), 0u);
}

TEST_F(AudioTest, PauseHoldsPlaybackUntilUnPause) {
  source->Play();
  app.Step(10);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  app.Step(100);
  EXPECT_TRUE(rec().EventsOf(Kind::kEnd).empty());
  source->UnPause();
  // 10 frames were played before the pause, so 20 of the clip's 30 are left; the 100 paused ones
  // do not count.
  app.Step(19);
  EXPECT_TRUE(source->isPlaying());
  app.Step(1);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_THAT(Kinds(), ::testing::ElementsAre(Kind::kPlay, Kind::kPause, Kind::kUnPause, Kind::kEnd));
}

TEST_F(AudioTest, MixerVolumesApplyByKindAndReachLiveVoices) {
  AudioSource* music = app.engine().CreateObject("Music")->AddComponent<AudioSource>();
  music->clip = audio().Clip("bgMusic");
  music->loop = true;
  ASSERT_EQ(music->clip.kind, AudioKind::kMusic);
  audio().SetMusicVolume(0.7f);
  audio().SetMasterVolume(0.5f);
  music->Play();
  source->Play();
  // Master and music volume multiply: 0.5 * 0.7 = 0.35. The effect gets the master's 0.5 alone.
  EXPECT_FLOAT_EQ(rec().EventsOf(Kind::kPlay, "bgMusic")[0].volume, 0.35f);
  EXPECT_FLOAT_EQ(rec().EventsOf(Kind::kPlay, "wing")[0].volume, 0.5f);
  rec().Clear();
  audio().SetMusicVolume(0);
  const auto changes = rec().EventsOf(Kind::kVolume);
  ASSERT_EQ(changes.size(), 1u) << "only the music voice changes";
  EXPECT_EQ(changes[0].clip, "bgMusic");
  EXPECT_FLOAT_EQ(changes[0].volume, 0);
}

TEST_F(AudioTest, GroupOverridesTheClipKind) {
  source->group = AudioKind::kMusic;
  audio().SetMusicVolume(0.25f);
  source->Play();
  EXPECT_FLOAT_EQ(rec().events().back().volume, 0.25f);
}

TEST_F(AudioTest, MuteSilencesWithoutStopping) {
  source->Play();
  // Mute sends the voice a volume of 0 and keeps it running, so unmuting can bring back the
  // source's own 1.
  source->SetMute(true);
  EXPECT_FLOAT_EQ(rec().events().back().volume, 0);
  EXPECT_TRUE(source->isPlaying());
  source->SetMute(false);
  EXPECT_FLOAT_EQ(rec().events().back().volume, 1);
}

TEST_F(AudioTest, HidingTheObjectStopsAndAHiddenSourceRefusesToPlay) {
  source->Play();
  source->object().SetActive(false);
  EXPECT_EQ(rec().EventsOf(Kind::kStop).size(), 1u);
  Log::SetEcho(false);
  source->Play();
  Log::SetEcho(true);
  EXPECT_EQ(rec().EventsOf(Kind::kPlay).size(), 1u);
}

TEST_F(AudioTest, AppPauseHoldsSounds) {
  source->Play();
  app.engine().SetPaused(true);
  EXPECT_EQ(rec().events().back().kind, Kind::kPause);
  app.engine().SetPaused(false);
  EXPECT_EQ(rec().events().back().kind, Kind::kUnPause);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, ClipsComeFromTheTableAndUnknownNamesStillPlay) {
  const AudioClip click = audio().Clip("click");
  EXPECT_EQ(click.kind, AudioKind::kSfx);
  EXPECT_FLOAT_EQ(click.length, 0.08f);
  EXPECT_TRUE(audio().HasClip("bgMusic"));
  test_support::LogCapture log;
  const AudioClip odd = audio().Clip("mysteryChirp");
  // The second lookup of the same unknown name must add no second log line.
  audio().Clip("mysteryChirp");
  const size_t logged = log.lines().size();
  EXPECT_EQ(odd.name, "mysteryChirp");
  EXPECT_EQ(odd.kind, AudioKind::kSfx);
  EXPECT_EQ(logged, 1u);
  EXPECT_FALSE(audio().HasClip("mysteryChirp"));
}

TEST_F(AudioTest, NewBackendTakesOverLiveVoices) {
  source->loop = true;
  source->Play();
  audio().SetBackend(std::make_unique<NullAudioBackend>(&app.engine().time()));
  // The new recorder starts empty, so its one event is the running voice being started again on
  // it.
  ASSERT_EQ(rec().events().size(), 1u);
  EXPECT_EQ(rec().events()[0].kind, Kind::kPlay);
  EXPECT_EQ(rec().events()[0].clip, "wing");
}

TEST_F(AudioTest, TweenVolumeFadesTheSource) {
  source->clip = Effect("idle", 10);
  source->Play();
  // Fades from 1 to 0 over 60 frames: about 0.5 after 30, and 61 frames in all leave one to spare
  // for the end.
  TweenVolume(*source, 0.0f, 1.0f).SetEase(Ease::kLinear);
  app.Step(30);
  EXPECT_NEAR(source->volume(), 0.5f, 0.05f);
  app.Step(31);
  EXPECT_FLOAT_EQ(source->volume(), 0);
  EXPECT_FLOAT_EQ(rec().events().back().volume, 0) << "the voice follows the fade";
}

TEST_F(AudioTest, TweenVolumeDiesWithTheSource) {
  source->Play();
  TweenVolume(*source, 0.0f, 1.0f);
  source->object().Destroy();
  // The tween would last 60 frames, so 90 go well past its final write to the source.
  app.Step(90);  // ASan would catch a write into the removed source
  EXPECT_EQ(app.engine().tweens().activeCount(), 0u);
}

}  // namespace
}  // namespace engine
