/*
 * Plays animations on numbered tracks with fixed frame times and checks when entries start, fire
 * events, complete and end. The fixture turns the state's four signals into text lines tagged with
 * a frame number, so order and timing are compared together. Tests set or queue an entry, advance
 * the state, then read the log or the entry; applying the state to a skeleton is a separate call
 * that follows the update. Expected frames follow from the test data: at 60 frames a second, the
 * half-second animations end at frame 30 and the one-second one at frame 60.
 */
#include "platform/anim/animation_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/skeleton.h"
#include "support/anim_fixtures.h"
#include "support/log_capture.h"

namespace anim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TestData;

constexpr float kFrame = 1.0f / 60.0f;

// Steps a state frame by frame and writes what it reports, tagged with the
// frame number ("30 complete loop").
class StateTest : public ::testing::Test {
 protected:
  StateTest() : state(TestData()) {
    subs.Add(state.started.Subscribe([this](TrackEntry* e) { Note("start", e->animationName()); }));
    subs.Add(state.completed.Subscribe([this](TrackEntry* e) { Note("complete", e->animationName()); }));
    subs.Add(state.ended.Subscribe([this](TrackEntry* e) { Note("end", e->animationName()); }));
    subs.Add(state.events.Subscribe(
        [this](const AnimationState::EventFired& f) { Note("event", f.event.name); }));
  }

  // Uses the frame count at the time of the call, so anything raised before the first Step is
  // tagged 0.
  void Note(const std::string& what, const std::string& name) {
    log.push_back(std::to_string(frame) + " " + what + " " + name);
  }
  // Counts the frame before updating, so whatever the nth update reports carries the number n.
  // Calls made between steps carry the number of the last finished frame.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      ++frame;
      state.Update(kFrame);
    }
  }
  std::vector<std::string> Only(const std::string& what) const {
    std::vector<std::string> out;
    for (const auto& line : log) {
      // The spaces on both sides restrict the match to the middle word; an animation name ends the
      // line and has no space after it.
      if (line.find(" " + what + " ") != std::string::npos) out.push_back(line);
    }
    return out;
  }

  AnimationState state;
  // Declared after the state and so destroyed before it, which keeps the state's own teardown from
  // reaching these listeners.
  engine::SubscriptionBag subs;
  std::vector<std::string> log;
  int frame = 0;
};

TEST_F(StateTest, LoopCompletesAtEveryLoopEndAtTheDataDuration) {
  auto entry = state.SetAnimation(0, "loop", true);
  int entryCompletions = 0;
  entry->OnComplete([&](TrackEntry&) { ++entryCompletions; });
  // One frame past the third loop end, so the time within the animation has wrapped to a single
  // frame instead of sitting on the seam.
  Step(91);
  EXPECT_THAT(Only("complete"), ElementsAre("30 complete loop", "60 complete loop", "90 complete loop"));
  EXPECT_EQ(entryCompletions, 3);
  EXPECT_EQ(entry->completions(), 3);
  EXPECT_FLOAT_EQ(entry->duration(), 0.5f);
  EXPECT_NEAR(entry->animationTime(), kFrame, 1e-4);
}

TEST_F(StateTest, OnceCompletesOnceAndHoldsItsLastPose) {
  auto entry = state.SetAnimation(0, "once", false);
  // Two seconds, four times the length of the animation, so a second completion would have had
  // time to show.
  Step(120);
  EXPECT_THAT(Only("complete"), ElementsAre("30 complete once"));
  EXPECT_FLOAT_EQ(entry->animationTime(), 0.5f);
  EXPECT_EQ(state.GetCurrent(0), entry) << "a finished entry stays until replaced";
  EXPECT_FALSE(entry->ended());
}

// The beat lies at time 0 and the mid at 0.25 s, 15 frames in. The first beat comes with the first
// update, not with SetAnimation; later ones share the frame of the loop end and follow its
// completion.
TEST_F(StateTest, EventsFireAtTheirTimesInEveryLoopAfterTheLoopEnd) {
  state.SetAnimation(0, "loop", true);
  Step(60);
  EXPECT_THAT(log, ElementsAre("0 start loop", "1 event beat", "15 event mid", "30 complete loop",
                               "30 event beat", "45 event mid", "60 complete loop", "60 event beat"));
}

TEST_F(StateTest, EntryEventListenerGetsNameAndTime) {
  auto entry = state.SetAnimation(0, "once", false);
  std::vector<std::pair<std::string, float>> seen;
  entry->OnEvent([&](TrackEntry&, const AnimationEvent& e) { seen.emplace_back(e.name, e.time); });
  // Runs ten frames past the end at frame 30, so an event fired again by a finished entry would be
  // seen.
  Step(40);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, "hit");
  EXPECT_FLOAT_EQ(seen[0].second, 0.25f);
}

TEST_F(StateTest, QueuedAnimationStartsWhenTheCurrentEnds) {
  struct Case {
    const char* current;
    bool loop;
    int framesBeforeQueue;
    // Zero means the end of the current entry or loop. With -0.1 on a 0.5 s animation the start
    // falls at 0.4 s, frame 24; with 0.2 it falls at frame 12, whatever the length.
    float delay;
    int expectedStartFrame;
  };
  const Case cases[] = {
      {"once", false, 0, 0, 30},   // at the end of a once
      {"loop", true, 10, 0, 30},   // at the next loop end of a loop
      {"loop", true, 40, 0, 60},   // the loop end after the current one
      {"long", false, 0, 0.2f, 12},  // a positive delay counts from the previous start
      {"once", false, 0, -0.1f, 24},  // a negative one comes before the end
  };
  for (const Case& c : cases) {
    // A state of its own for each case, so no track or queue carries over.
    AnimationState s(TestData());
    s.SetAnimation(0, c.current, c.loop);
    int at = 0;
    for (int i = 0; i < c.framesBeforeQueue; ++i) s.Update(kFrame);
    at = c.framesBeforeQueue;
    auto queued = s.AddAnimation(0, "idle", true, c.delay);
    int started = -1;
    queued->OnStart([&](TrackEntry&) { started = at; });
    // The counter is raised before the update because the start listener reads it during the
    // update. The limit of 200 makes an entry that never starts fail the test instead of hanging
    // it.
    while (at < 200 && started < 0) {
      ++at;
      s.Update(kFrame);
    }
    EXPECT_EQ(started, c.expectedStartFrame) << c.current << " delay " << c.delay;
    EXPECT_EQ(s.GetCurrent(0), queued);
  }
}

// One update of 0.6 s against a 0.5 s animation leaves 0.1 s, which the next entry must receive or
// queued animations would drift. The lines are tagged 0 because Update is called directly, not
// through Step.
TEST_F(StateTest, HandOverCarriesTheRestOfTheFrameIntoTheNextEntry) {
  state.SetAnimation(0, "once", false);
  auto next = state.AddAnimation(0, "long", false, 0);
  state.Update(0.6f);
  EXPECT_EQ(state.GetCurrent(0), next);
  EXPECT_NEAR(next->trackTime(), 0.1f, 1e-4);
  EXPECT_THAT(log, ElementsAre("0 start once", "0 event hit", "0 complete once", "0 end once", "0 start long"));
}

// The entry is current at once but its time stands still during the delay. After 29 frames 0.483 s
// have passed, after 31 0.517 s; frame 30 falls on the delay itself, where rounding decides, and
// is not checked.
TEST_F(StateTest, AddOnAnEmptyTrackWaitsForItsDelay) {
  auto entry = state.AddAnimation(0, "idle", true, 0.5f);
  EXPECT_EQ(state.GetCurrent(0), entry);
  Step(29);
  EXPECT_FLOAT_EQ(entry->trackTime(), 0);
  Step(2);
  EXPECT_GT(entry->trackTime(), 0);
}

// Sixty frames are one second, or two loops at normal speed, so the expected count is twice the
// product of both scales: 2 x 1 gives 4, 0.5 x 2 gives 2.
TEST_F(StateTest, TimeScalesMultiply) {
  struct Case {
    float stateScale;
    float entryScale;
    int expectedCompletions;  // of the 0.5 s loop after 60 frames
  };
  for (const Case c : {Case{1, 1, 2}, Case{0, 1, 0}, Case{1, 0, 0}, Case{2, 1, 4}, Case{0.5f, 2, 2},
                       Case{0.5f, 1, 1}}) {
    AnimationState s(TestData());
    s.timeScale = c.stateScale;
    auto e = s.SetAnimation(0, "loop", true);
    e->timeScale = c.entryScale;
    for (int i = 0; i < 60; ++i) s.Update(kFrame);
    EXPECT_EQ(e->completions(), c.expectedCompletions) << c.stateScale << " x " << c.entryScale;
  }
}

TEST_F(StateTest, FrozenTrackResumesWhereItStopped) {
  auto e = state.SetAnimation(0, "loop", true);
  Step(10);
  e->timeScale = 0;
  Step(100);
  EXPECT_NEAR(e->trackTime(), 10 * kFrame, 1e-5);
  EXPECT_THAT(Only("complete"), IsEmpty());
  e->timeScale = 1;
  Step(20);
  // Ten frames before the freeze and 20 after it make the 30 of one loop; the 100 frozen frames
  // only move the frame number, to 130.
  EXPECT_THAT(Only("complete"), ElementsAre("130 complete loop"));
}

TEST_F(StateTest, ClearTrackEndsTheCurrentAndDropsTheQueue) {
  auto current = state.SetAnimation(0, "loop", true);
  auto queued = state.AddAnimation(0, "idle", true, 0);
  bool queuedStarted = false;
  queued->OnStart([&](TrackEntry&) { queuedStarted = true; });
  state.SetAnimation(1, "long", true);
  Step(5);
  state.ClearTrack(0);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_TRUE(current->ended());
  // An entry dropped from the queue counts as ended although it never started. It raises no end
  // signal, which is why the log below holds only the loop's.
  EXPECT_TRUE(queued->ended());
  EXPECT_NE(state.GetCurrent(1), nullptr) << "other tracks play on";
  Step(60);
  EXPECT_FALSE(queuedStarted);
  EXPECT_THAT(Only("end"), ElementsAre("5 end loop"));
  EXPECT_THAT(Only("complete"), ElementsAre("60 complete long"));
  state.ClearTracks();
  EXPECT_EQ(state.GetCurrent(1), nullptr);
  EXPECT_THAT(Only("end"), ElementsAre("5 end loop", "65 end long"));
}

// The replaced loop was cut off at frame 3, so it ends without a completion.
TEST_F(StateTest, SetAnimationEndsTheOldEntryBeforeStartingTheNew) {
  state.SetAnimation(0, "loop", true);
  Step(3);
  state.SetAnimation(0, "once", false);
  EXPECT_THAT(log, ElementsAre("0 start loop", "1 event beat", "3 end loop", "3 start once"));
}

TEST_F(StateTest, CompleteListenerMaySetTheNextAnimation) {
  auto first = state.SetAnimation(0, "once", false);
  TrackEntryPtr next;
  // Replaces the entry while its own completion is being reported, so the state has to cope with a
  // track that changes inside the callback. The new animation starts in that same frame, 30.
  first->OnComplete([&](TrackEntry&) { next = state.SetAnimation(0, "idle", true); });
  Step(31);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(state.GetCurrent(0), next);
  EXPECT_TRUE(first->ended());
  EXPECT_THAT(Only("start"), ElementsAre("0 start once", "30 start idle"));
}

// The listener's copy of the pointer makes the entry own itself, a cycle that only dropping the
// listeners breaks. The inner block gives up the test's own pointer, so nothing but the track and
// that listener hold the entry when the track is cleared.
TEST_F(StateTest, EndedEntryDropsItsListenersSoSelfCaptureDoesNotLeak) {
  std::weak_ptr<TrackEntry> weak;
  {
    auto entry = state.SetAnimation(0, "loop", true);
    weak = entry;
    entry->OnComplete([entry](TrackEntry&) {});  // holds itself
  }
  state.ClearTrack(0);
  EXPECT_TRUE(weak.expired());
}

TEST(StateUnknown, UnknownAnimationLogsOncePlaysNothingAndCompletesOnceWhenNotLooped) {
  auto set = SkeletonDataSet::Parse(testing::kTestSkeletons);  // a fresh once-only record
  AnimationState state(set->Find("t"));
  Skeleton skeleton(set->Find("t"));
  test_support::LogCapture log;
  // Applies a known animation first, so there is a pose that the unknown one can be seen to leave
  // alone.
  state.SetAnimation(0, "idle", true);
  state.Update(0.25f);
  state.Apply(skeleton);

  auto once = state.SetAnimation(0, "nope", false);
  int onceCompletions = 0;
  once->OnComplete([&](TrackEntry&) { ++onceCompletions; });
  EXPECT_FALSE(once->known());
  EXPECT_FLOAT_EQ(once->duration(), 0);
  for (int i = 0; i < 5; ++i) state.Update(kFrame);
  state.Apply(skeleton);
  EXPECT_EQ(onceCompletions, 1);
  EXPECT_EQ(skeleton.poseAnimation(), "idle") << "an unknown animation leaves the last pose";

  auto looped = state.SetAnimation(0, "nope", true);
  int loopCompletions = 0;
  looped->OnComplete([&](TrackEntry&) { ++loopCompletions; });
  for (int i = 0; i < 5; ++i) state.Update(kFrame);
  // With a duration of 0 every moment would be a loop end, so a looped unknown entry reports no
  // completion at all, while the one played once reports exactly one.
  EXPECT_EQ(loopCompletions, 0);
  EXPECT_EQ(log.lines(engine::Log::Level::kWarning).size(), 1u) << "one line per skeleton and name";
}

TEST_F(StateTest, EmptyAnimationReturnsTheFigureToTheSetupPose) {
  Skeleton skeleton(TestData());
  state.SetAnimation(0, "idle", true);
  Step(3);
  state.Apply(skeleton);
  EXPECT_EQ(skeleton.poseAnimation(), "idle");
  // The empty animation has a length too: 0.25 s is 15 frames, so set after frame 3 it completes
  // at frame 18.
  auto empty = state.SetEmptyAnimation(0, 0.25f);
  EXPECT_TRUE(empty->isEmptyAnimation());
  Step(15);
  state.Apply(skeleton);
  EXPECT_EQ(skeleton.poseAnimation(), "");
  EXPECT_THAT(Only("complete"), ElementsAre("18 complete <empty>"));
}

TEST_F(StateTest, HighestPlayingTrackPosesTheSkeleton) {
  Skeleton skeleton(TestData());
  state.SetAnimation(0, "idle", true);
  state.SetAnimation(1, "fly", true);
  Step(6);
  state.Apply(skeleton);
  EXPECT_EQ(skeleton.poseAnimation(), "fly");
  EXPECT_NEAR(skeleton.poseTime(), 6 * kFrame, 1e-5);
  state.ClearTrack(1);
  // Applied again without an update: clearing the upper track is enough for the lower one to show.
  state.Apply(skeleton);
  EXPECT_EQ(skeleton.poseAnimation(), "idle");
}

TEST_F(StateTest, ALongFrameCompletesEveryLoopItCrosses) {
  auto e = state.SetAnimation(0, "loop", true);
  // Loop ends at 0.5, 1.0 and 1.5 s are all crossed in one update; the remaining 0.1 s reaches the
  // fourth beat but not the fourth mid.
  state.Update(1.6f);
  EXPECT_EQ(e->completions(), 3);
  EXPECT_EQ(Only("complete").size(), 3u);
  EXPECT_EQ(Only("event").size(), 7u) << "beat and mid in three loops, then the fourth beat";
}

}  // namespace
}  // namespace anim
