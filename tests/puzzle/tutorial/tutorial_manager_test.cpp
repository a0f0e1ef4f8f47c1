// The tutorial flags of the duels and of home decoration, and the hands of
// the tutorial manager.
#include "puzzle/tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "puzzle/tutorial/tutorial_flags.h"
#include "shell/behaviours/scale_in_out_tut.h"
#include "shell/core/simple_pool2.h"
#include "shell/support/prefs_fixtures.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace puzzle {
namespace {

using shell::testing::RecordingPrefs;

// The order is the step order: entry i takes character i of a case's flags string in the step test
// below, so "110000" sets the open-home and feed-bird keys. Moving an entry would set the wrong
// flag for every case that tells the two apart.
constexpr std::string_view kHomeDecorKeys[] = {
    TutorialHomeDecorController::KEY_TUT_OPEN_HOME_DECOR, TutorialHomeDecorController::KEY_TUT_FEED_BIRD,
    TutorialHomeDecorController::KEY_TUT_UPDATE_BIRD,     TutorialHomeDecorController::KEY_TUT_UNLOCK_TABLE,
    TutorialHomeDecorController::KEY_TUT_UNLOCK_SOFA,     TutorialHomeDecorController::KEY_TUT_RANK_HAPPY_SCORE,
};

TEST(TutorialFlags, AFreshStoreHasNoFlagSetAndNoStepDone) {
  RecordingPrefs store;
  // Both controllers are const, so only reading members can be called, and the empty write list at
  // the end covers their construction as well as the reads.
  const TutorialPvPController pvp(store);
  const TutorialHomeDecorController home(store);
  EXPECT_FALSE(pvp.CompleteTutPvP());
  EXPECT_EQ(pvp.CountShowTutPvP(), 0);
  EXPECT_FALSE(home.CompleteTutOpenHomeDecor());
  EXPECT_FALSE(home.CompleteTutFeedBird());
  EXPECT_FALSE(home.CompleteTutUpdateBird());
  EXPECT_FALSE(home.CompleteTutUnlockTable());
  EXPECT_FALSE(home.CompleteTutUnlockSofa());
  EXPECT_FALSE(home.CompleteTutRankHappyScore());
  EXPECT_FALSE(home.StepOpenHomeDecorDone());
  EXPECT_FALSE(home.StepUnlockHappyScore());
  EXPECT_TRUE(store.written().empty()) << "reading writes nothing";
}

// Every flag is a 1 or 0 under its own key, written raw and flushed at once.
TEST(TutorialFlags, EachFlagIsWrittenRawUnderItsKeyAndFlushed) {
  using Setter = void (*)(RecordingPrefs&, bool);
  using Getter = bool (*)(RecordingPrefs&);
  // Each setter and getter builds its own controller on the store, so a value read back must have
  // travelled through the store and cannot come from a member of the controller that wrote it.
  struct Case {
    std::string_view key;
    Setter set;
    Getter get;
  };
  // The keys are spelled out here instead of taken from the controllers' constants. A flag already
  // saved on a device is found only under its exact key, so a changed constant has to fail this
  // test.
  const std::vector<Case> cases = {
      {"key_tut_pvp", [](RecordingPrefs& s, bool v) { TutorialPvPController(s).SetCompleteTutPvP(v); },
       [](RecordingPrefs& s) { return TutorialPvPController(s).CompleteTutPvP(); }},
      {"key_tut_open_home_decor",
       [](RecordingPrefs& s, bool v) { TutorialHomeDecorController(s).SetCompleteTutOpenHomeDecor(v); },
       [](RecordingPrefs& s) { return TutorialHomeDecorController(s).CompleteTutOpenHomeDecor(); }},
      {"key_tut_feed_bird", [](RecordingPrefs& s, bool v) { TutorialHomeDecorController(s).SetCompleteTutFeedBird(v); },
       [](RecordingPrefs& s) { return TutorialHomeDecorController(s).CompleteTutFeedBird(); }},
      {"key_tut_update_bird",
       [](RecordingPrefs& s, bool v) { TutorialHomeDecorController(s).SetCompleteTutUpdateBird(v); },
       [](RecordingPrefs& s) { return TutorialHomeDecorController(s).CompleteTutUpdateBird(); }},
      {"key_tut_unlock_table",
       [](RecordingPrefs& s, bool v) { TutorialHomeDecorController(s).SetCompleteTutUnlockTable(v); },
       [](RecordingPrefs& s) { return TutorialHomeDecorController(s).CompleteTutUnlockTable(); }},
      {"key_tut_unlock_sofa",
       [](RecordingPrefs& s, bool v) { TutorialHomeDecorController(s).SetCompleteTutUnlockSofa(v); },
       [](RecordingPrefs& s) { return TutorialHomeDecorController(s).CompleteTutUnlockSofa(); }},
      {"key_tut_rank_happy_score",
       [](RecordingPrefs& s, bool v) { TutorialHomeDecorController(s).SetCompleteTutRankHappyScore(v); },
       [](RecordingPrefs& s) { return TutorialHomeDecorController(s).CompleteTutRankHappyScore(); }},
  };
  for (const Case& c : cases) {
    // A fresh store for each flag keeps the list of written keys and the save count down to this
    // one flag's writes.
    RecordingPrefs store;
    c.set(store, true);
    // The default of -1 tells a missing key apart from a stored 0 or 1.
    EXPECT_EQ(store.GetInt(c.key, -1), 1) << c.key;
    EXPECT_TRUE(c.get(store)) << c.key;
    EXPECT_EQ(store.written(), std::vector<std::string>{std::string(c.key)}) << c.key << ": nothing but the flag";
    EXPECT_TRUE(store.unsaved().empty()) << c.key << " is flushed";
    // Setting a flag must not create the version key as a side effect.
    EXPECT_FALSE(store.HasKey(shell::VersionedPrefs::kVersionKey)) << c.key << " leaves the save version";

    // Clearing stores a 0 and keeps the key; a deleted key would read as -1 on the next line.
    c.set(store, false);
    EXPECT_EQ(store.GetInt(c.key, -1), 0) << c.key;
    EXPECT_FALSE(c.get(store)) << c.key;
    // One save for each set call: true, then false, makes 2.
    EXPECT_EQ(store.saves(), 2) << c.key;

    // Only a 1 is set.
    store.SetInt(c.key, 2);
    EXPECT_FALSE(c.get(store)) << c.key << " holding 2";
  }
}

TEST(TutorialFlags, TheDuelTutorialsEndAndHandCountAreStored) {
  RecordingPrefs store;
  TutorialPvPController pvp(store);
  // This name differs from the getter below only in its last letters' case: CompleteTutPVP sets
  // the flag, CompleteTutPvP reads it.
  pvp.CompleteTutPVP();
  EXPECT_TRUE(pvp.CompleteTutPvP());
  EXPECT_EQ(store.GetInt("key_tut_pvp"), 1);

  pvp.SetCountShowTutPvP(2);
  EXPECT_EQ(pvp.CountShowTutPvP(), 2);
  // The key is matched letter for letter. Another spelling would read a different entry, and a
  // count saved earlier would seem to be 0 again.
  EXPECT_EQ(store.GetInt("key_coutn_show_tut_pvp"), 2);
  EXPECT_TRUE(store.unsaved().empty());
  EXPECT_FALSE(store.HasKey(shell::VersionedPrefs::kVersionKey));
}

// The step tests exclude each other. With "111000" only the third holds: the first two are false
// again because later flags are set, and the fourth is false because its own flag is missing.
TEST(TutorialFlags, AStepIsDoneOnlyWhenExactlyTheStepsBeforeItAreDone) {
  struct Case {
    const char* name;
    // Which of the six flags are set, first step first.
    const char* flags;
    // The step test that holds (1-6), or 0 for none.
    int step;
  };
  const std::vector<Case> cases = {
      {"none", "000000", 0},
      {"the first", "100000", 1},
      {"the first two", "110000", 2},
      {"the first three", "111000", 3},
      {"the first four", "111100", 4},
      {"the first five", "111110", 5},
      {"all six", "111111", 6},
      {"the first and third, not the second", "101000", 0},
      {"all but the first", "011111", 0},
      {"the last only", "000001", 0},
      {"four then a gap then the sixth", "111101", 0},
  };
  for (const Case& c : cases) {
    RecordingPrefs store;
    // The flags go straight into the store, so combinations with gaps can be made without going
    // through the setters. A '0' is stored as 0, not left out.
    for (int i = 0; i < 6; ++i) store.SetInt(kHomeDecorKeys[i], c.flags[i] == '1' ? 1 : 0);
    const TutorialHomeDecorController home(store);
    // Listed in the same order as the keys, so steps[n - 1] is the test of step n.
    const bool steps[] = {home.StepOpenHomeDecorDone(), home.StepFeedBirdDone(), home.StepUpdateBird(),
                          home.StepUnlockTable(),       home.StepUnlockSofa(),   home.StepUnlockHappyScore()};
    // All six tests are checked for every case. A case with step 0 equals no n from 1 to 6, so all
    // of them must be false.
    for (int n = 1; n <= 6; ++n) {
      EXPECT_EQ(steps[n - 1], n == c.step) << c.name << ": step test " << n;
    }
  }
}

// The manager on a root object, with a hand template and a features button.
class TutorialManagerTest : public ::testing::Test {
 protected:
  static constexpr int kUnlock = 10;

  // Log echo is a setting outside this fixture's objects, so the destructor has to turn it on
  // again or later tests would run without it.
  TutorialManagerTest() {
    engine::Log::SetEcho(false);
    engine::Engine& e = app.engine();
    e.resources().RegisterTemplate(std::string(kHand),
                                   [](engine::Engine& en, engine::Object*) { return en.CreateObject("Hand"); });
    // This template carries the pulse component because the configurable hand's two scales are
    // read back from it.
    e.resources().RegisterTemplate(std::string(kPulseHand), [](engine::Engine& en, engine::Object*) {
      engine::Object* hand = en.CreateObject("PulseHand");
      hand->AddComponent<shell::ScaleInOutTut>();
      return hand;
    });
    e.scenes().Register("Scene", [](engine::Engine&) {});
    app.Boot("Scene");
    button = e.CreateObject("FeatureBoxBtn");
    // Position and scale differ from the defaults on purpose. A hand left at the origin would be
    // noticed, and one that kept its world size when put under the button would have a local scale
    // of 0.5 instead of 1.
    button->SetPosition({3, -2, 0});
    button->SetLocalScale(2);
    manager = e.CreateObject("GameController")->AddComponentWith<TutorialManager>([this](TutorialManager& m) {
      m.handTut = std::string(kHand);
      m.handTutConfig = std::string(kPulseHand);
      m.levelUnlockPvP = [] { return kUnlock; };
      // The button is looked up at each call, so a test can swap this function to make the button
      // go missing.
      m.featureBoxBtn = [this] { return button; };
    });
  }
  ~TutorialManagerTest() override { engine::Log::SetEcho(true); }

  shell::UseProfile profile() { return shell::UseProfile(app.engine().prefs()); }
  // Counts active children only, so a hand that was put away but is still parented to the button
  // is left out.
  int handsOnButton() const {
    int count = 0;
    for (const engine::Object* child : button->children()) count += child->activeSelf() ? 1 : 0;
    return count;
  }

  static constexpr std::string_view kHand = "Tests/TutorialManager/Hand";
  static constexpr std::string_view kPulseHand = "Tests/TutorialManager/PulseHand";
  engine::HeadlessApp app;
  // These point to objects made through the app's engine; the fixture never deletes them.
  engine::Object* button = nullptr;
  TutorialManager* manager = nullptr;
};

TEST_F(TutorialManagerTest, TheFeaturesHandShowsOnThreeLevelStartsFromTheDuelLevel) {
  // Level 9 is one below the unlock level of 10, which itself already shows the hand.
  profile().SetCurrentLevel(kUnlock - 1);
  manager->ShowHandInButtonFeature();
  EXPECT_EQ(manager->currentHand.get(), nullptr) << "below the duel level";
  // A refused call does not even write a count of 0.
  EXPECT_FALSE(app.engine().prefs().HasKey(TutorialPvPController::KEY_COUNT_SHOW_TUT_PVP));

  profile().SetCurrentLevel(kUnlock);
  for (int start = 1; start <= 3; ++start) {
    manager->ShowHandInButtonFeature();
    engine::Object* hand = manager->currentHand.get();
    ASSERT_NE(hand, nullptr) << "level start " << start;
    EXPECT_EQ(hand->parent(), button);
    EXPECT_EQ(hand->position(), button->position());
    EXPECT_EQ(hand->localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(handsOnButton(), 1) << "the hand before went back to the pool";
    EXPECT_EQ(manager->tutorialPvPController().CountShowTutPvP(), start);
  }
  // The third hand is put away and forgotten first. Otherwise currentHand would still hold it, and
  // the null check could not show that the fourth call spawned nothing.
  manager->currentHand.get()->SetActive(false);
  manager->currentHand.reset();
  manager->ShowHandInButtonFeature();
  EXPECT_EQ(manager->currentHand.get(), nullptr) << "a fourth start";
  EXPECT_EQ(manager->tutorialPvPController().CountShowTutPvP(), 3);
}

TEST_F(TutorialManagerTest, TheFeaturesHandNeverShowsOnceTheDuelTutorialIsDone) {
  // Level 15 is past the unlock level and no hand has been counted yet, so only the finished
  // tutorial can hold the hand back.
  profile().SetCurrentLevel(kUnlock + 5);
  manager->tutorialPvPController().CompleteTutPVP();
  manager->ShowHandInButtonFeature();
  EXPECT_EQ(manager->currentHand.get(), nullptr);
  EXPECT_EQ(manager->tutorialPvPController().CountShowTutPvP(), 0);
}

TEST_F(TutorialManagerTest, WithoutDuelsOrWithoutTheButtonNothingShowsOrCounts) {
  profile().SetCurrentLevel(kUnlock + 5);
  manager->featureBoxBtn = [] { return nullptr; };
  manager->ShowHandInButtonFeature();
  EXPECT_EQ(manager->currentHand.get(), nullptr);
  EXPECT_EQ(manager->tutorialPvPController().CountShowTutPvP(), 0);

  // The button comes back, so the missing unlock level is the only reason left for no hand. Here
  // the function itself is empty, while above it was set and returned null.
  manager->featureBoxBtn = [this] { return button; };
  manager->levelUnlockPvP = nullptr;
  manager->ShowHandInButtonFeature();
  EXPECT_EQ(manager->currentHand.get(), nullptr);
  EXPECT_EQ(manager->tutorialPvPController().CountShowTutPvP(), 0);
}

TEST_F(TutorialManagerTest, HandsForCallersAreTheirsToKeep) {
  engine::Object* holder = app.engine().CreateObject("Panel");
  holder->SetLocalScale(0.5f);
  // SpawnHand records its hand in currentHand. The other two spawn methods return theirs without
  // touching it, so the caller has to keep the pointer.
  engine::Object* shown = manager->SpawnHand(1, 1, button);
  engine::Object* plain = manager->SpawnHandMethod(4, 5, holder);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain, shown);
  EXPECT_EQ(plain->parent(), holder);
  EXPECT_EQ(plain->position(), (engine::Vec3{4, 5, 0}));
  EXPECT_EQ(plain->localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_EQ(manager->currentHand.get(), shown) << "the features hand stays the current one";

  engine::Object* pulsing =
      manager->SpawnHandMethodConfigSize(-1, 2, holder, engine::Vec3{1.2f, 1.2f, 1}, engine::Vec3{0.9f, 0.9f, 1});
  ASSERT_NE(pulsing, nullptr);
  EXPECT_EQ(pulsing->parent(), holder);
  EXPECT_EQ(pulsing->position(), (engine::Vec3{-1, 2, 0}));
  const auto* pulse = pulsing->GetComponent<shell::ScaleInOutTut>();
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->zoomIn, (engine::Vec3{1.2f, 1.2f, 1}));
  EXPECT_EQ(pulse->zoomOut, (engine::Vec3{0.9f, 0.9f, 1}));
  // The pulse runs: the hand's scale moves between the two.
  app.Advance(0.15);
  const engine::Vec3 scale = pulsing->localScale();
  // A pulse that never started would still be at 1. The bounds below allow 1e-4 for float
  // rounding.
  EXPECT_NE(scale, (engine::Vec3{1, 1, 1}));
  EXPECT_GE(scale.x, 0.9f - 1e-4f);
  EXPECT_LE(scale.x, 1.2f + 1e-4f);

  // Spawning the features hand again takes back only the features hand.
  manager->SpawnHand(2, 2, button);
  // The pool may hand out the same object again, in which case it is the current hand; if another
  // was used, the old one must be inactive.
  EXPECT_TRUE(manager->currentHand.get() == shown || !shown->activeSelf());
  EXPECT_EQ(handsOnButton(), 1);
  EXPECT_TRUE(plain->activeSelf());
  EXPECT_TRUE(pulsing->activeSelf());
}

// Under a canvas scaled to 0.005, a picture with no correction would be drawn at 0.005 of its
// size. To reach a world scale of 1, the scales between button and picture must multiply to 200.
TEST(TutorialHands, TheGameHandsKeepTheirDrawnSizeUnderAScaledButton) {
  engine::HeadlessApp app;
  engine::Engine& e = app.engine();
  // Registers the game's own hand templates, where the fixture above uses bare objects, because
  // the sizing is part of those templates' object tree.
  RegisterTutorialHands(e);
  e.scenes().Register("Scene", [](engine::Engine&) {});
  app.Boot("Scene");
  // A button on a canvas is scaled to canvas units, far below one.
  engine::Object* canvas = e.CreateObject("Canvas");
  canvas->SetLocalScale(0.005f);
  engine::Object* button = e.CreateObject("Button", canvas);
  auto* manager = e.CreateObject("Root")->AddComponentWith<TutorialManager>([](TutorialManager& m) {
    m.handTut = kHandTutTemplate;
    m.handTutConfig = kHandTutConfigTemplate;
  });
  for (engine::Object* hand : {manager->SpawnHand(0, 0, button), manager->SpawnHandMethod(0, 0, button),
                               manager->SpawnHandMethodConfigSize(0, 0, button, {1, 1, 1}, {1, 1, 1})}) {
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->parent(), button);
    // The picture sits two levels below the spawned hand. Measuring it takes in every scale on the
    // way, whichever object holds the correction.
    const engine::Object* picture = hand->Find("Size/Hand");
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR(picture->lossyScale().x, 1, 1e-4);
    EXPECT_NEAR(picture->lossyScale().y, 1, 1e-4);
  }
}

}  // namespace
}  // namespace puzzle
