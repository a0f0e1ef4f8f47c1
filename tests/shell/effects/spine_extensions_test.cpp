/*
 * Exercises animation requests on track 1, where a record for the skeleton holds the name and
 * priority of the running animation and decides whether a new request may replace it. The record
 * goes when the animation completes, at the first loop end for a looping one, or together with the
 * skeleton. Plain play on track 0 and the skin mixing form make no record of their own. The tests
 * step a headless app at 60 frames a second, so durations turn into frame counts.
 */
#include "shell/effects/spine_extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"

namespace shell {
namespace {

// Round durations, so frame counts at 1/60 s are exact.
constexpr const char* kSkeletons = R"({"skeletons": {
  "hero": {
    "figure": "box",
    "animations": {
      "idle": {"duration": 1.0},
      "hit": {"duration": 0.5},
      "run": {"duration": 0.25},
      "win": {"duration": 2.0}
    },
    "skins": {
      "hat": {"primary": "#112233"},
      "cape": {"secondary": "#445566", "mark": "stripes"},
      "boots": {"primary": "#778899"}
    }
  }
}})";

// Boots an app on an empty scene, with the skeleton data registered before MakeSkeleton can ask
// for it. The log echo is a static switch that outlives the app, so the destructor turns it back
// on for the tests that follow.
class SpineExtensionsTest : public ::testing::Test {
 protected:
  SpineExtensionsTest() {
    engine::Log::SetEcho(false);
    app.engine().resources().SetText("skeletons", kSkeletons);
    app.engine().scenes().Register("Main", [](engine::Engine&) {});
    app.Boot("Main");
  }
  ~SpineExtensionsTest() override { engine::Log::SetEcho(true); }

  anim::SkeletonAnimation& MakeSkeleton(const std::string& name = "Hero") {
    // The data name is set in the callback that comes with adding the component, so the skeleton
    // is valid as soon as this returns, with no frame stepped.
    return *app.engine().CreateObject(name)->AddComponentWith<anim::SkeletonAnimation>(
        [](anim::SkeletonAnimation& s) { s.skeletonDataName = "hero"; });
  }

  // An empty track gives an empty name, so callers can compare the result without a null check.
  static std::string Playing(anim::SkeletonAnimation& skeleton, int track) {
    anim::TrackEntryPtr entry = skeleton.state().GetCurrent(track);
    return entry ? entry->animationName() : "";
  }

  engine::HeadlessApp app;
};

TEST_F(SpineExtensionsTest, HigherPriorityHoldsUntilItCompletes) {
  anim::SkeletonAnimation& hero = MakeSkeleton();
  ASSERT_TRUE(hero.valid());
  int idleDone = 0;
  int hitDone = 0;
  SpineExtensions::SetAnimation(hero, "idle", false, [&] { ++idleDone; }, 0);
  // Priority 1 beats the running "idle" at 0 and replaces it at once. The replaced animation never
  // completes, so its callback must stay silent.
  SpineExtensions::AnimInfo hit = SpineExtensions::SetAnimation(hero, "hit", false, [&] { ++hitDone; }, 1);
  EXPECT_EQ(hit.animName, "hit");
  EXPECT_EQ(hit.priority, 1);
  EXPECT_FLOAT_EQ(hit.duration, 0.5f);
  EXPECT_EQ(Playing(hero, 1), "hit");

  // A lower priority is dropped and handed the current record.
  SpineExtensions::AnimInfo dropped = SpineExtensions::SetAnimation(hero, "idle", true, [&] { ++idleDone; }, 0);
  EXPECT_EQ(dropped.animName, "hit");
  EXPECT_EQ(Playing(hero, 1), "hit");

  // 35 frames are 0.583 s, five frames more than "hit" needs.
  app.Step(35);  // past the 0.5 s of "hit"
  EXPECT_EQ(hitDone, 1);
  EXPECT_EQ(idleDone, 0);  // neither the replaced nor the dropped idle completes
  // With the record gone nothing holds the track, which is why "idle" at priority 0 gets through
  // below.
  EXPECT_EQ(SpineExtensions::FindRecord(hero), nullptr);

  SpineExtensions::SetAnimation(hero, "idle", false, [&] { ++idleDone; }, 0);
  EXPECT_EQ(Playing(hero, 1), "idle");
  ASSERT_NE(SpineExtensions::FindRecord(hero), nullptr);
  EXPECT_EQ(SpineExtensions::FindRecord(hero)->animName, "idle");
}

TEST_F(SpineExtensionsTest, WhichRequestsGoOn) {
  struct Case {
    const char* label;
    const char* second;
    int secondPriority;
    bool plays;
  };
  // The running animation is "hit" at priority 2. A request with the same name is dropped whatever
  // its priority, even 9; another name needs at least 2, so "run" plays at 2 and is dropped at 1.
  for (const Case c : {Case{"same name, higher priority", "hit", 9, false}, Case{"same name, lower", "hit", 0, false},
                       Case{"other name, equal priority", "run", 2, true},
                       Case{"other name, higher", "win", 3, true}, Case{"other name, lower", "run", 1, false}}) {
    SCOPED_TRACE(c.label);
    anim::SkeletonAnimation& hero = MakeSkeleton(c.label);
    bool secondDone = false;
    SpineExtensions::SetAnimation(hero, "hit", false, {}, 2);
    // Entries are compared by identity, not by name: a restarted "hit" would have the same name
    // but a new entry.
    anim::TrackEntryPtr first = hero.state().GetCurrent(1);
    const SpineExtensions::AnimInfo info =
        SpineExtensions::SetAnimation(hero, c.second, false, [&] { secondDone = true; }, c.secondPriority);
    EXPECT_EQ(hero.state().GetCurrent(1) != first, c.plays);
    EXPECT_EQ(info.animName, c.plays ? c.second : "hit");
    EXPECT_EQ(info.priority, c.plays ? c.secondPriority : 2);
    // 150 frames are 2.5 s, longer than the 2 s of "win", so an accepted request has completed by
    // now and a callback still unset means it was dropped.
    app.Step(150);
    EXPECT_EQ(secondDone, c.plays);
  }
}

TEST_F(SpineExtensionsTest, LoopLosesItsRecordAtTheFirstLoopEnd) {
  anim::SkeletonAnimation& hero = MakeSkeleton();
  int loops = 0;
  SpineExtensions::SetAnimation(hero, "run", true, [&] { ++loops; }, 5);
  // The loop is still in its first round, so its record at priority 5 turns "idle" away and is
  // returned in its place.
  EXPECT_EQ(SpineExtensions::SetAnimation(hero, "idle", false, {}, 0).animName, "run");
  // 20 frames are 0.333 s, past the first loop end at 0.25 s and short of the second at 0.5 s.
  app.Step(20);  // one 0.25 s loop
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(SpineExtensions::FindRecord(hero), nullptr);
  app.Step(15);
  EXPECT_EQ(loops, 2);  // onComplete runs at every loop end
  // "run" is still looping on the track, but without a record its priority 5 no longer counts and
  // a request at 0 replaces it.
  SpineExtensions::SetAnimation(hero, "idle", false, {}, 0);
  EXPECT_EQ(Playing(hero, 1), "idle");
}

TEST_F(SpineExtensionsTest, DestroyedSkeletonLeavesNoRecord) {
  anim::SkeletonAnimation& doomed = MakeSkeleton("Doomed");
  SpineExtensions::SetAnimation(doomed, "win", false, {}, 10);
  // The count takes no skeleton: it covers the records of all of them, so a leftover shows even
  // when its skeleton is gone.
  EXPECT_EQ(SpineExtensions::RecordCount(), 1u);
  doomed.object().Destroy();
  app.Step();
  EXPECT_EQ(SpineExtensions::RecordCount(), 0u);

  // Skeletons made afterwards (wherever they land in memory) start clean.
  for (int i = 0; i < 4; ++i) {
    anim::SkeletonAnimation& next = MakeSkeleton("Next" + std::to_string(i));
    EXPECT_EQ(SpineExtensions::FindRecord(next), nullptr);
    SpineExtensions::SetAnimation(next, "idle", false, {}, 0);
    EXPECT_EQ(Playing(next, 1), "idle");
    next.object().Destroy();
    app.Step();
  }
  EXPECT_EQ(SpineExtensions::RecordCount(), 0u);
}

TEST_F(SpineExtensionsTest, SceneChangeDropsRecordsWithTheSkeletons) {
  anim::SkeletonAnimation& hero = MakeSkeleton();
  SpineExtensions::SetAnimation(hero, "win", true, {}, 3);
  // "win" lasts 2 s and one frame passes, so no loop end can have dropped the record; the scene
  // change must have.
  app.engine().scenes().LoadScene("Main");
  app.Step();
  EXPECT_EQ(SpineExtensions::RecordCount(), 0u);
}

TEST_F(SpineExtensionsTest, PlainPlayResetsThePoseAndKeepsNoRecord) {
  anim::SkeletonAnimation& hero = MakeSkeleton();
  int done = 0;
  SpineExtensions::SetAnimation(hero, "win", false, {}, 4);
  SpineExtensions::SetAnimation2(hero, "run", true, [&] { ++done; });
  EXPECT_EQ(Playing(hero, 0), "run");
  EXPECT_EQ(Playing(hero, 1), "win");  // track 1 is left alone
  // 32 frames are 0.533 s, past the second loop end at 0.5 s. "win" needs 2 s, so its record is
  // still there to be found below.
  app.Step(32);  // two 0.25 s loops
  EXPECT_EQ(done, 2);
  EXPECT_EQ(SpineExtensions::FindRecord(hero)->animName, "win");
}

TEST_F(SpineExtensionsTest, SkinMixCombinesTheKnownSkinsInOrder) {
  anim::SkeletonAnimation& hero = MakeSkeleton();
  int done = 0;
  // The unknown "missing" is skipped without stopping the mix. The result is named after the first
  // skin and lists its sources in the order asked for.
  SpineExtensions::SetAnimation(hero, "hit", {"cape", "missing", "hat", "boots"}, false, [&] { ++done; });
  const anim::Skin* skin = hero.skeleton().skin();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->name(), "cape");
  EXPECT_EQ(skin->sources(), (std::vector<std::string>{"cape", "hat", "boots"}));
  EXPECT_EQ(skin->primary, hero.skeleton().data().FindSkin("boots")->primary);  // the later skin wins
  // Neither "hat" nor "boots" sets a mark, so the one from "cape" stays; a later skin overrides
  // just the parts it defines.
  EXPECT_EQ(skin->mark, "stripes");
  EXPECT_EQ(Playing(hero, 1), "hit");
  // This form plays on track 1 as well but takes no priority and leaves no record, so it cannot
  // turn later requests away.
  EXPECT_EQ(SpineExtensions::RecordCount(), 0u);
  app.Step(35);
  EXPECT_EQ(done, 1);

  // The skin alone, with no animation change.
  SpineExtensions::SetAnimation(hero, std::vector<std::string>{"hat"});
  // A new mix replaces the previous one: "cape" and "boots" are gone and not added to.
  EXPECT_EQ(hero.skeleton().skin()->sources(), std::vector<std::string>{"hat"});
  // "hit" ended five frames ago, yet it remains the track's current entry because nothing has
  // taken its place.
  EXPECT_EQ(hero.state().GetCurrent(1)->animationName(), "hit");
}

}  // namespace
}  // namespace shell
