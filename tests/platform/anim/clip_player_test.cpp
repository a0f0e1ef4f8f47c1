/*
 * Plays short clips on one object of a headless app and checks that they move it, finish on the
 * right frame and leave it as it was. The fixture gives the object a rest pose, adds three clips
 * of its own to those from the resource table, and logs each completion with its frame number. One
 * frame is stepped during set-up, so a clip played first thing in a test ends at 1 plus its length
 * in frames: 31 for half a second.
 */
#include "platform/anim/clip_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "support/anim_fixtures.h"
#include "support/log_capture.h"

namespace anim {
namespace {

using ::testing::ElementsAre;

class ClipPlayerTest : public ::testing::Test {
 protected:
  ClipPlayerTest() : app(Options()) {
    object = app.engine().CreateObject("Branch");
    // Position, rotation and scale all differ from the defaults, so a clip that reset the object
    // to defaults instead of to its rest pose would be noticed.
    object->SetLocalPosition({1, 2, 0});
    object->SetLocalRotation(10);
    object->SetLocalScale(2);
    player = object->AddComponentWith<ClipPlayer>([](ClipPlayer& p) {
      p.clips.push_back({"wiggle", ClipData::kShake, 0.5f, false, 8, 0.1f, 1, 3});
      p.clips.push_back({"breathe", ClipData::kPulse, 0.25f, true, 0, 0, 1.2f, 1});
      p.clips.push_back({"AddScore", ClipData::kPop, 0.2f, false, 0, 0, 1.5f, 1});  // over the table's
    });
    sub = player->completed.Subscribe([this](const std::string& name) {
      done.push_back(std::to_string(frame) + " " + name);
    });
    Step(1);  // the first frame has no delta
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions o;
    o.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return o;
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      ++frame;
      app.Step();
    }
  }
  void ExpectAtRest() const {
    EXPECT_EQ(object->localPosition(), engine::Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(object->localRotation(), 10);
    EXPECT_EQ(object->localScale(), engine::Vec3(2, 2, 2));
  }

  engine::HeadlessApp app;
  engine::Object* object = nullptr;
  ClipPlayer* player = nullptr;
  engine::Subscription sub;
  std::vector<std::string> done;
  int frame = 0;
};

// The first two names are not among the fixture's clips and come from the table; AddScore is in
// both, and the component's 0.2 s wins. An unknown name gives 0.
TEST_F(ClipPlayerTest, DurationsComeFromTheTableUnlessTheDesignerSetsThem) {
  EXPECT_FLOAT_EQ(player->Duration("shake"), 0.5f);
  EXPECT_FLOAT_EQ(player->Duration("time left"), 1.0f);
  EXPECT_FLOAT_EQ(player->Duration("AddScore"), 0.2f);
  EXPECT_FLOAT_EQ(player->Duration("wiggle"), 0.5f);
  EXPECT_FLOAT_EQ(player->Duration("nothing"), 0);
}

TEST_F(ClipPlayerTest, ShakeMovesTheObjectThenPutsItBackAtTheEnd) {
  ASSERT_TRUE(player->Play("wiggle"));
  Step(8);
  EXPECT_TRUE(player->IsPlaying("wiggle"));
  EXPECT_NE(object->localRotation(), 10) << "a shake shows";
  // Brings the run to 29 of its 30 frames, so the clip must still be playing; the next step ends
  // it.
  Step(21);
  EXPECT_TRUE(player->IsPlaying());
  Step(1);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_THAT(done, ElementsAre("31 wiggle"));
  ExpectAtRest();
}

TEST_F(ClipPlayerTest, PopScalesUpAndBack) {
  ASSERT_TRUE(player->Play("AddScore"));
  // Halfway through the 12 frames of a 0.2 s clip, where the scale has risen well above its rest
  // value of 2.
  Step(6);
  EXPECT_GT(object->localScale().x, 2.5f);
  Step(6);
  ExpectAtRest();
  EXPECT_THAT(done, ElementsAre("13 AddScore"));
}

TEST_F(ClipPlayerTest, TriggerDuringItsClipReplaysItOnceAfterwards) {
  player->SetTrigger("AddScore");
  Step(3);
  player->SetTrigger("AddScore");
  player->SetTrigger("AddScore");  // a trigger is remembered once
  Step(30);
  // The replay takes 12 frames from the first end at 13. The test stops at frame 34 and a third
  // run would end at 37, so it is the rest pose check that rules one out.
  EXPECT_THAT(done, ElementsAre("13 AddScore", "25 AddScore"));
  ExpectAtRest();
}

TEST_F(ClipPlayerTest, ResetTriggerCancelsThePendingReplay) {
  player->SetTrigger("AddScore");
  Step(3);
  player->SetTrigger("AddScore");
  // Cancels only the remembered trigger; the running clip goes on to its end at frame 13.
  player->ResetTrigger("AddScore");
  Step(30);
  EXPECT_THAT(done, ElementsAre("13 AddScore"));
}

TEST_F(ClipPlayerTest, LoopingClipCompletesEveryLoopUntilStopped) {
  player->Play("breathe");
  Step(31);
  EXPECT_THAT(done, ElementsAre("16 breathe", "31 breathe"));
  EXPECT_TRUE(player->IsPlaying());
  // Stops in the middle of the third loop. The pose is back at once, without a step, and the cut
  // loop reports nothing.
  player->Stop();
  ExpectAtRest();
  Step(30);
  EXPECT_EQ(done.size(), 2u);
}

TEST_F(ClipPlayerTest, GameTimeStopsAClipUnlessItIsUnscaled) {
  app.engine().time().SetTimeScale(0);
  player->Play("wiggle");
  Step(60);
  EXPECT_TRUE(player->IsPlaying());
  // Switched while the clip is playing: no time had passed for it so far, so it needs its full 30
  // frames from here.
  player->unscaledTime = true;
  Step(30);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(ClipPlayerTest, HidingStopsAndRewinds) {
  player->Play("wiggle");
  Step(5);
  // Takes effect inside the call: the clip is stopped and the pose restored before another frame
  // is stepped.
  object->SetActive(false);
  EXPECT_FALSE(player->IsPlaying());
  ExpectAtRest();
  EXPECT_TRUE(done.empty()) << "a stop is not a completion";
}

TEST_F(ClipPlayerTest, PlayingAgainRestartsFromTheRestPose) {
  player->Play("wiggle");
  Step(10);
  // Starts over in the middle of a shake. The pose to return to must stay the one from before the
  // first run, not the shaken one. The clip ends 30 frames after frame 11, and the cut run is not
  // reported.
  player->Play("wiggle");
  EXPECT_FLOAT_EQ(player->clipTime(), 0);
  Step(30);
  EXPECT_THAT(done, ElementsAre("41 wiggle"));
  ExpectAtRest();
}

TEST_F(ClipPlayerTest, UnknownClipLogsOnceAndPlaysNothing) {
  test_support::LogCapture log;
  EXPECT_FALSE(player->Play("nope"));
  EXPECT_FALSE(player->Play("nope"));
  player->SetTrigger("nope");
  EXPECT_FALSE(player->IsPlaying());
  // Two plays and a trigger of the same unknown name share a single warning.
  EXPECT_EQ(log.lines(engine::Log::Level::kWarning).size(), 1u);
}

// In turn: an unknown kind, a duration of 0, a clip with no fields, and no clips at all. Each must
// give null and an error text.
TEST(ClipTableTest, MalformedTablesAreRefused) {
  for (const char* text : {R"({"clips": {"a": {"kind": "wobble", "duration": 1}}})",
                           R"({"clips": {"a": {"kind": "pop", "duration": 0}}})", R"({"clips": {"a": {}}})",
                           R"({"nope": {}})"}) {
    std::string error;
    EXPECT_EQ(ClipTable::Parse(text, &error), nullptr) << text;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace anim
