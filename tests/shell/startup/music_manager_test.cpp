/*
 * Checks, through the audio events a headless engine records, which clips the music manager plays,
 * at what volume and when. Tests call Start first, which stores the two switches, brings the
 * manager up and empties the recorder, then make their requests and count the events by clip name.
 * Time moves only as frames are stepped, 60 to the second, so gaps and delays are tested without
 * real waiting.
 */
#include "shell/startup/music_manager.h"

#include <gtest/gtest.h>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/startup_templates.h"
#include "shell/profile/use_profile.h"

namespace shell {
namespace {

using engine::AudioEvent;

class MusicManagerTest : public ::testing::Test {
 protected:
  MusicManagerTest() : app(Options()) {
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  // The root's audio with the switches as given, started as the root does.
  MusicManager& Start(bool music, bool sound) {
    // The switches are stored before the manager exists, so whichever step of its start reads them
    // finds the values asked for.
    UseProfile profile = UseProfile::Current();
    profile.prefs().WriteBool(WriteMode::kRaw, StringHelper::ONOFF_MUSIC, music);
    profile.prefs().WriteBool(WriteMode::kRaw, StringHelper::ONOFF_SOUND, sound);
    engine::Object* root = app.engine().CreateObject("Root");
    MusicManager* manager = AddMusicManager(*root);
    app.Step();
    manager->Init();
    // Drops whatever the start itself recorded, so later counts hold only what the test asked for.
    recorder().Clear();
    return *manager;
  }
  engine::NullAudioBackend& recorder() { return *app.engine().audio().recorder(); }
  // Sums both kinds of event, so a test need not know whether a clip was played on its source or
  // as a one-shot.
  size_t Played(std::string_view clip) {
    return recorder().EventsOf(AudioEvent::kPlay, clip).size() + recorder().EventsOf(AudioEvent::kOneShot, clip).size();
  }
  engine::HeadlessApp app;
};

TEST_F(MusicManagerTest, SoundOffSilencesEveryEffectButNotTheMusic) {
  MusicManager& music = Start(true, false);
  music.PlayClickSound();
  music.PlayOneShot(music.winMusic, MusicManager::SourceAudio::Effect);
  music.PlayOneShot(NameMusic::Correct);
  music.PlayWinSound();
  music.PlayBGMusic();
  app.Step();
  EXPECT_EQ(Played("click"), 0u);
  EXPECT_EQ(Played("win"), 0u);
  EXPECT_EQ(Played("Correct"), 0u);
  // An assertion that ends the test, because the next line indexes the first event and would read
  // past an empty list.
  ASSERT_EQ(Played("bgMusic"), 1u);
  EXPECT_FLOAT_EQ(recorder().EventsOf(AudioEvent::kPlay, "bgMusic")[0].volume, MusicManager::kMusicLevel);
}

TEST_F(MusicManagerTest, MusicOffPlaysTheBackgroundAtZeroAndSilencesTheJingle) {
  MusicManager& music = Start(false, true);
  music.PlayBGMusic();
  music.PlayWinSound();
  music.PlayClickSound();
  app.Step();
  ASSERT_EQ(Played("bgMusic"), 1u);
  EXPECT_FLOAT_EQ(recorder().EventsOf(AudioEvent::kPlay, "bgMusic")[0].volume, 0.0f);
  // Sound is on here and the jingle is still silent; the test above has music on and sound off
  // with the same result, so either switch alone stops it.
  EXPECT_EQ(Played("win"), 0u);
  EXPECT_EQ(Played("click"), 1u);
}

TEST_F(MusicManagerTest, NamedSoundWaitsOutItsGapInGameTime) {
  MusicManager& music = Start(true, true);
  music.clips[NameMusic::Beep].spaceDelayTime = 0.3f;
  music.PlayOneShot(NameMusic::Beep);  // 0.0 s
  app.Step(6);
  music.PlayOneShot(NameMusic::Beep);  // 0.1 s: dropped
  app.Step(15);
  // The gap runs from the last sound played, not from the dropped request: 0.35 s after the first
  // exceeds 0.3, while 0.25 s after the second would not.
  music.PlayOneShot(NameMusic::Beep);  // 0.35 s
  EXPECT_EQ(Played("beep"), 2u);
  // A time scale of 0 freezes the gap.
  app.engine().time().SetTimeScale(0);
  // At normal scale these 60 frames would be a full second, well past the 0.3 s gap.
  app.Step(60);
  music.PlayOneShot(NameMusic::Beep);
  EXPECT_EQ(Played("beep"), 2u);
  app.engine().time().SetTimeScale(1);
}

TEST_F(MusicManagerTest, PlayMusicStartsANewClipAfterItsDelayAndNeverRestartsTheCurrentOne) {
  MusicManager& music = Start(true, true);
  const engine::AudioClip home = app.engine().audio().Clip("homeMusic");
  music.PlayMusic(home);
  // 29 frames are about 0.48 s and the two more below make about 0.52 s, so the checks bracket a
  // delay of roughly half a second.
  app.Step(29);
  EXPECT_EQ(Played("homeMusic"), 0u);
  app.Step(2);
  EXPECT_EQ(Played("homeMusic"), 1u);
  music.PlayMusic(home);
  // Long enough for a delayed second start to have shown itself.
  app.Step(60);
  EXPECT_EQ(Played("homeMusic"), 1u);
  EXPECT_EQ(music.currentMusic(), home);
}

TEST_F(MusicManagerTest, MusicKeepsOneLevelHoweverItWasStarted) {
  MusicManager& music = Start(true, true);
  music.PlayBGMusic();
  app.Step();
  const float background = recorder().EventsOf(AudioEvent::kPlay, "bgMusic").back().volume;
  music.PlayMusic(app.engine().audio().Clip("homeMusic"));
  // 40 frames, about 0.67 s, outlast the start delay, so there is a play event to read.
  app.Step(40);
  EXPECT_FLOAT_EQ(recorder().EventsOf(AudioEvent::kPlay, "homeMusic").back().volume, background);
}

}  // namespace
}  // namespace shell
