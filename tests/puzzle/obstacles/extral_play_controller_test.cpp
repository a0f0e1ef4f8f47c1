// The obstacles' sounds on the "GamePlay" scene: every kind plays its clips
// once on its own sources, through the root's audio service or (a scene
// booted alone) straight on those sources, and nothing while sound is off.
#include "puzzle/obstacles/extral_play_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "puzzle/obstacles/boom_extral.h"
#include "puzzle/obstacles/egg_lock_bird_extral.h"
#include "puzzle/obstacles/extral_templates.h"
#include "puzzle/obstacles/lock_bird_extral.h"
#include "puzzle/obstacles/lock_stand_extral.h"
#include "puzzle/obstacles/sleep_bird_extral.h"
#include "puzzle/support/extral_harness.h"
#include "shell/startup/music_manager.h"
#include "shell/startup/startup_templates.h"

namespace puzzle {
namespace {

using engine::AudioEvent;
using testing::OnBird;
using testing::WithExtrals;

// One clip as the recorder heard it: which, from which source object, how loud.
struct Heard {
  std::string clip;
  std::string source;  // the last part of the source object's path
  float volume = 1;
  bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << h.clip << "@" << h.source << "x" << h.volume;
}

// The last part of a source object's path, as the templates name it.
std::string SourceName(const AudioEvent& e) { return e.source.substr(e.source.rfind('/') + 1); }

// The root's audio service, in place before the scene boots.
void AddRootMusic(testing::GameplayHarness& game) {
  engine::Object* root = game.engine().CreateObject("Root");
  root->DontDestroyOnLoad();
  shell::MusicManager* music = shell::AddMusicManager(*root);
  game.app().Step();
  music->Init();
  ASSERT_EQ(shell::MusicManager::Instance(), music);
}

struct SoundCase {
  const char* name;
  LevelConfig level;
  std::vector<Heard> shown;  // by the end of the show animation
  // What opens the obstacle (or, for the bomb, explodes it) and what it plays.
  std::function<void(testing::GameplayHarness&)> open;
  std::vector<Heard> opened;
};

void Remover(testing::GameplayHarness& game, ExtralPlayType type) {
  game.root().extralPlayController->DestroyExtral(type);
}

std::vector<SoundCase> Cases() {
  const std::vector<testing::StandSpec> onBird = {{{2, 0}}, {{1, 1, 1}}, {{0, 0, 0}}, {{1}}, {{2, 2, 2}}};
  return {
      {"bomb",
       WithExtrals({{{0, 1}}, {{1, 1, 1}}, {{0, 0, 0}}, {{}}}, {OnBird(ExtralPlayType::Boom, 0, 0, {1})}),
       {{"beep", "AudioBoom", 1}},
       [](testing::GameplayHarness& game) { game.Move(2, 3); },
       {{"beep", "AudioBoom", 1}, {"explosion", "AudioBoom", 1}}},
      {"cage",
       WithExtrals(onBird, {OnBird(ExtralPlayType::LockBird, 0, 0, {1, 0, 1})}),
       {{"cageLock", "AudioCage", 1}, {"keyAppear", "AudioKey", 1}, {"keyAppear", "AudioKey", 1}},
       [](testing::GameplayHarness& game) { Remover(game, ExtralPlayType::LockBird); },
       {{"getKey", "AudioKey", 1}, {"cageOpen", "AudioCage", 1}}},
      {"egg",
       WithExtrals(onBird, {OnBird(ExtralPlayType::EggLock, 0, 0, {1, 0, 1})}),
       {{"eggLock", "AudioEgg", 1}, {"hammerAppear", "AudioHammer", 1}, {"hammerAppear", "AudioHammer", 1}},
       [](testing::GameplayHarness& game) { Remover(game, ExtralPlayType::EggLock); },
       {{"getHammer", "AudioHammer", 1}, {"eggOpen", "AudioEgg", 1}}},
      {"sleep",
       WithExtrals({{{0, 1}}, {{1, 1, 1}}, {{0, 0, 0}}, {{}}}, {OnBird(ExtralPlayType::SleepBird, 0, 0, {0, 2})}),
       {{"sleep", "AudioBirdSleep", 0.4f}, {"clockAppear", "AudioClock", 1}},
       [](testing::GameplayHarness& game) { Remover(game, ExtralPlayType::SleepBird); },
       {{"clockAlarm", "AudioClock", 1}, {"wakeup", "AudioBirdSleep", 1}}},
      {"prison",
       WithExtrals({{{0, 0}}, {{1, 1, 1}}, {{2, 2, 2}}, {{1}}, {{2}}, {{0, 0}}},
                   {testing::Extral(ExtralPlayType::LockStand, ExtralPlayPosition::InStand, 0, 0, {0, 1, 0, 2})}),
       // The keys chime once together as they pop up, then each as it lands.
       {{"cageLock", "AudioCage", 1},
        {"keyAppear", "AudioKey", 1},
        {"keyAppear", "AudioKey", 1},
        {"keyAppear", "AudioKey", 1}},
       [](testing::GameplayHarness& game) { Remover(game, ExtralPlayType::LockStand); },
       // Both keys fly; the second one opens the door.
       {{"getKey", "AudioKey", 1}, {"getKey", "AudioKey", 1}, {"cageOpen", "AudioCage", 1}}},
  };
}

// Every clip the obstacles own, as their templates name them.
const std::set<std::string>& ObstacleClips() {
  static const std::set<std::string> clips = [] {
    const BoomExtral boom;
    const LockBirdExtral cage;
    const EggLockBirdExtral egg;
    const SleepBirdExtral sleep;
    const LockStandExtral prison;
    return std::set<std::string>{boom.beepClip,          boom.explosionClip,     cage.cageLockClip,
                                 cage.cageOpenClip,      cage.keyAppearClip,     cage.getKeyClip,
                                 egg.eggLockClip,        egg.eggOpenClip,        egg.hammerAppearClip,
                                 egg.getHammerClip,      sleep.clockAppearClip,  sleep.clockArlamClip,
                                 sleep.sleepAudio,       sleep.wakeupAudio,      prison.cageLockClip,
                                 prison.cageOpenClip,    prison.keyAppearClip,   prison.getKeyClip};
  }();
  return clips;
}

// (case, the root's audio service is there, sound on)
class ExtralSoundTest : public testing::ExtralTest,
                        public ::testing::WithParamInterface<std::tuple<size_t, bool, bool>> {
 protected:
  // The obstacle clips heard since the last call, in order, and whether any
  // of them was started other than as a one-shot.
  std::vector<Heard> TakeHeard() {
    std::vector<Heard> out;
    for (const AudioEvent& e : game.sounds().events()) {
      if (!ObstacleClips().count(e.clip)) continue;
      if (e.kind != AudioEvent::kOneShot && e.kind != AudioEvent::kPlay) continue;
      // A one-shot overlaps; a play would cut whatever the source had on.
      EXPECT_EQ(e.kind, AudioEvent::kOneShot) << e.clip;
      out.push_back({e.clip, SourceName(e), e.volume});
    }
    game.sounds().Clear();
    return out;
  }
};

TEST_P(ExtralSoundTest, ShowAndOpeningPlayOnTheObstaclesOwnSources) {
  const auto [index, withRoot, soundOn] = GetParam();
  const SoundCase c = Cases().at(index);
  SCOPED_TRACE(c.name);
  game.profile().SetOnSound(soundOn);
  if (withRoot) {
    ASSERT_NO_FATAL_FAILURE(AddRootMusic(game));
  }
  Start(c.level);
  EXPECT_EQ(TakeHeard(), soundOn ? c.shown : std::vector<Heard>{});
  c.open(game);
  game.app().Advance(5);
  EXPECT_EQ(TakeHeard(), soundOn ? c.opened : std::vector<Heard>{});
}

std::string SoundCaseName(const ::testing::TestParamInfo<std::tuple<size_t, bool, bool>>& info) {
  const auto [index, withRoot, soundOn] = info.param;
  return std::string(Cases().at(index).name) + (withRoot ? "_WithRoot" : "_SceneAlone") +
         (soundOn ? "_SoundOn" : "_SoundOff");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExtralSoundTest,
                         ::testing::Combine(::testing::Range<size_t>(0, 5), ::testing::Bool(), ::testing::Bool()),
                         SoundCaseName);

TEST(ExtralClips, EveryObstacleClipIsInTheTableAndSoundsLikeNoOther) {
  testing::GameplayHarness game;
  engine::Audio& audio = game.engine().audio();
  std::vector<engine::AudioClip> seen;
  for (const std::string& name : ObstacleClips()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(audio.HasClip(name));
    engine::AudioClip clip = audio.Clip(name);
    EXPECT_LE(clip.length, 1.0f) << "an obstacle's sound is a short effect";
    EXPECT_EQ(clip.kind, engine::AudioKind::kSfx);
    clip.name.clear();
    for (const engine::AudioClip& other : seen) EXPECT_NE(clip, other);
    seen.push_back(clip);
  }
}

TEST(ExtralClips, EveryTemplateCarriesItsOwnSources) {
  testing::GameplayHarness game;
  engine::Resources& resources = game.engine().resources();
  struct Expect {
    ExtralPlayType type;
    std::function<std::vector<engine::AudioSource*>(engine::Object&)> sources;
  };
  const Expect expects[] = {
      {ExtralPlayType::Boom, [](engine::Object& o) {
         return std::vector<engine::AudioSource*>{o.GetComponent<BoomExtral>()->audioBoomSource.get()};
       }},
      {ExtralPlayType::LockBird, [](engine::Object& o) {
         auto* c = o.GetComponent<LockBirdExtral>();
         return std::vector<engine::AudioSource*>{c->audioCageSource.get(), c->keySource.get()};
       }},
      {ExtralPlayType::EggLock, [](engine::Object& o) {
         auto* c = o.GetComponent<EggLockBirdExtral>();
         return std::vector<engine::AudioSource*>{c->audioCageSource.get(), c->hammerSource.get()};
       }},
      {ExtralPlayType::SleepBird, [](engine::Object& o) {
         auto* c = o.GetComponent<SleepBirdExtral>();
         return std::vector<engine::AudioSource*>{c->clockAudioSource.get(), c->birdSleepSource.get()};
       }},
      {ExtralPlayType::LockStand, [](engine::Object& o) {
         auto* c = o.GetComponent<LockStandExtral>();
         return std::vector<engine::AudioSource*>{c->audioCageSource.get(), c->keySource.get()};
       }},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(ExtralTemplatePath(e.type));
    engine::Object* made = resources.Instantiate(ExtralTemplatePath(e.type), nullptr);
    ASSERT_NE(made, nullptr);
    const std::vector<engine::AudioSource*> sources = e.sources(*made);
    for (engine::AudioSource* source : sources) {
      ASSERT_NE(source, nullptr);
      // On the root, not under the body or a token that hides during play.
      EXPECT_EQ(source->object().parent(), made);
    }
    EXPECT_EQ(std::set<engine::AudioSource*>(sources.begin(), sources.end()).size(), sources.size());
    made->DestroyNow();
  }
}

TEST(BirdSounds, TheCallAndTheTakeOffPlayOnTheBirdsOwnSourcesThroughTheRoot) {
  testing::GameplayHarness game;
  ASSERT_NO_FATAL_FAILURE(AddRootMusic(game));
  ASSERT_TRUE(game.BootPlaying(1, testing::MakeLevel({{{0, 0, 1}}, {{1, 1}}, {{0}}})));
  game.app().Advance(1);
  game.sounds().Clear();
  // The call and the flap share one gap: the target is tapped after it.
  game.Tap(0);
  game.app().Advance(0.2);
  game.Tap(1);
  game.app().Advance(1);
  const struct {
    const char* clip;
    const char* source;
  } expects[] = {{"call", "CallSource"}, {"fly", "FlySource"}};
  for (const auto& expect : expects) {
    SCOPED_TRACE(expect.clip);
    const std::vector<AudioEvent> heard = game.sounds().EventsOf(AudioEvent::kOneShot, expect.clip);
    ASSERT_FALSE(heard.empty());
    for (const AudioEvent& e : heard) EXPECT_EQ(SourceName(e), expect.source);
  }
}

// The remover buttons show the picture of the icon an obstacle hands over
// when it has finished showing; each kind brings a drawing of its own, which
// the board itself never draws.
TEST(ExtralRemoverIcons, EveryKindHandsOverAPictureOfItsOwn) {
  const struct {
    ExtralPlayType type;
    const char* sprite;
  } kinds[] = {
      {ExtralPlayType::Boom, "icon_remove_bomb"},      {ExtralPlayType::LockBird, "icon_remove_cage"},
      {ExtralPlayType::EggLock, "icon_remove_egg"},    {ExtralPlayType::SleepBird, "icon_remove_sleep"},
      {ExtralPlayType::LockStand, "icon_remove_jail"},
  };
  const std::vector<SoundCase> levels = Cases();
  std::set<std::string> pictures;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.sprite);
    const auto level = std::find_if(levels.begin(), levels.end(), [&](const SoundCase& c) {
      return c.level.extralsConfig.front().type == kind.type;
    });
    ASSERT_NE(level, levels.end());
    testing::GameplayHarness game;
    ASSERT_TRUE(game.BootPlaying(1, level->level));
    ExtralPlayController* extrals = game.root().extralPlayController.get();
    ASSERT_NE(extrals, nullptr);
    ASSERT_TRUE(extrals->extralsInited.empty()) << "shown before the hand-over could be watched";
    struct HandedOver {
      ExtralPlayType type;
      engine::ObjectRef icon;
    };
    std::vector<HandedOver> handed;
    auto tell = extrals->screen.initExtral;
    extrals->screen.initExtral = [&handed, tell](ExtralPlayType type, engine::ObjectRef icon,
                                                 std::function<void()> removal) {
      handed.push_back({type, icon});
      if (tell) tell(type, std::move(icon), std::move(removal));
    };
    ASSERT_TRUE(game.app().StepUntil([&] { return extrals->IsExtralsReady(); }, 5));

    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].type, kind.type);
    const engine::Object* icon = handed[0].icon.get();
    ASSERT_NE(icon, nullptr);
    // Looked up as the screen does: through active objects only.
    const render::SpriteRenderer* picture = icon->GetComponentInChildren<render::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite, kind.sprite);
    EXPECT_TRUE(ui::UiSystem::Of(game.engine()).sprites().Has(picture->sprite)) << "no such drawing";
    EXPECT_FALSE(picture->isActiveAndEnabled()) << "the board draws the remover's picture";
    EXPECT_TRUE(pictures.insert(picture->sprite).second) << "two kinds share one picture";
  }
}

}  // namespace
}  // namespace puzzle
