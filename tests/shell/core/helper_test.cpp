/*
 * Checks a set of shared helpers: delayed and repeating routines, direction and rotation maths,
 * shuffles and random picks, row layouts, number and screen tests, and the reading of dates. The
 * routine tests boot a headless engine with one Host component, start a routine on it and count
 * frames at 60 a second until a flag is set. The tests of random picks seed the global generator
 * first, so that results repeat and the number of draws can be compared. Much of what the helpers
 * read is shared state, such as the running engine, the generator and the clock, so each test sets
 * up what it depends on.
 */
#include "shell/core/helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/scene_manager.h"
#include "support/log_capture.h"

namespace shell {
namespace {

using engine::Vec3;

// Gives routines an owner and lets a test run code inside a frame. An empty onFrame has to be
// skipped, because calling an empty std::function throws.
class Host : public engine::Component {
 public:
  std::function<void()> onFrame;

 protected:
  void OnFrame() override {
    if (onFrame) onFrame();
  }
};

// A real engine at 1/60 s with one component to run routines on.
class HelperRoutineTest : public ::testing::Test {
 protected:
  HelperRoutineTest() {
    // Echo is a global setting, so the destructor turns it back on for the tests that follow.
    engine::Log::SetEcho(false);
    app.engine().scenes().Register("Main", [](engine::Engine& e) { e.CreateObject("Host")->AddComponent<Host>(); });
    app.Boot("Main");
    // The scene's loader creates the Host during Boot, so it can't be looked up earlier. The
    // engine owns it.
    host = app.FindComponent<Host>("Host");
  }
  ~HelperRoutineTest() override { engine::Log::SetEcho(true); }

  // Steps one frame at a time until `fired` is set; the number of frames
  // stepped, or -1 when it never fired within `limit`.
  int FramesUntil(const bool& fired, int limit = 600) {
    // Counting starts at 1 because the step comes before the check. The flag is passed by
    // reference so that a change made by the routine is seen here.
    for (int frames = 1; frames <= limit; ++frames) {
      app.Step();
      if (fired) return frames;
    }
    return -1;
  }

  engine::HeadlessApp app;
  Host* host = nullptr;
};

TEST_F(HelperRoutineTest, DelayedActionFiresOnTheFrameItsGameTimeIsUp) {
  struct Case {
    float seconds;
    int frame;
  };
  // At 60 frames a second 1.2 s is 72 frames and 0.5 s is 30. A wait of 0 takes one frame, the
  // same as 1/60 s.
  for (const Case c : {Case{1.2f, 72}, Case{0.5f, 30}, Case{1.0f / 60, 1}, Case{0.0f, 1}}) {
    SCOPED_TRACE(c.seconds);
    bool fired = false;
    host->StartRoutine(Helper::StartAction([&] { fired = true; }, c.seconds));
    EXPECT_FALSE(fired);  // never during the call, even for 0
    EXPECT_EQ(FramesUntil(fired), c.frame);
  }
}

TEST_F(HelperRoutineTest, TimeScaleZeroHoldsGameTimeButNotRealTime) {
  app.engine().time().SetTimeScale(0);
  bool delayed = false;
  bool real = false;
  host->StartRoutine(Helper::StartAction([&] { delayed = true; }, 1.2f));
  host->StartRoutine(Helper::StartActionRealTime([&] { real = true; }, 1.2f));
  EXPECT_EQ(FramesUntil(real), 72);
  app.Step(300);
  EXPECT_FALSE(delayed);

  // Back to normal speed, the game-time wait starts counting again.
  app.engine().time().SetTimeScale(1);
  // The full 72 frames are needed again: the 372 frames spent at scale 0 count for nothing.
  EXPECT_EQ(FramesUntil(delayed), 72);
}

TEST_F(HelperRoutineTest, ConditionIsTestedOncePerFrameFromTheNextFrame) {
  app.engine().time().SetTimeScale(0);  // conditions do not care about game time
  int tests = 0;
  bool fired = false;
  // The condition is true on its fifth test, so the frame count and the test count must both be 5.
  host->StartRoutine(Helper::StartAction([&] { fired = true; }, [&] { return ++tests == 5; }));
  EXPECT_EQ(tests, 0);
  EXPECT_EQ(FramesUntil(fired), 5);
  EXPECT_EQ(tests, 5);
  app.Step(3);
  // Once the action has fired, the condition is not tested again.
  EXPECT_EQ(tests, 5);
}

TEST_F(HelperRoutineTest, ConditionAlreadyTrueFiresOnTheNextFrame) {
  bool fired = false;
  host->StartRoutine(Helper::StartAction([&] { fired = true; }, [] { return true; }));
  EXPECT_FALSE(fired);
  EXPECT_EQ(FramesUntil(fired), 1);
}

TEST_F(HelperRoutineTest, RoutineEndsWithItsComponent) {
  struct Case {
    const char* label;
    void (*end)(Host&);
  };
  for (const Case c : {Case{"destroyed", [](Host& h) { h.object().Destroy(); }},
                       Case{"hidden", [](Host& h) { h.object().SetActive(false); }}}) {
    SCOPED_TRACE(c.label);
    Host* owner = app.engine().CreateObject(c.label)->AddComponent<Host>();
    bool timed = false;
    bool waited = false;
    bool open = false;
    owner->StartRoutine(Helper::StartAction([&] { timed = true; }, 0.5f));
    owner->StartRoutine(Helper::StartAction([&] { waited = true; }, [&] { return open; }));
    // Ten frames are short of the 30 that 0.5 s takes, so both routines are still waiting when
    // their owner goes.
    app.Step(10);
    c.end(*owner);
    // Opened after the owner has ended, so a surviving routine would fire on the next frame. The
    // 120 frames that follow are also ample for the timed one.
    open = true;
    app.Step(120);
    EXPECT_FALSE(timed);
    EXPECT_FALSE(waited);
  }
}

TEST_F(HelperRoutineTest, NextFrameActionRunsAfterThisFramesDrawing) {
  std::vector<std::string> order;
  // The late hook marks the point in the frame where drawing happens.
  app.engine().AddLateHook([&] { order.push_back("draw"); });
  bool started = false;
  host->onFrame = [&] {
    // Limits the test to one routine, since onFrame is called again in later frames.
    if (started) return;
    started = true;
    order.push_back("frame");
    host->StartRoutine(Helper::StartOnNextFrame([&] { order.push_back("action"); }));
  };
  app.Step();
  // All three entries come from a single step, so the action runs at the end of the frame that
  // started it, not in the one after.
  EXPECT_EQ(order, (std::vector<std::string>{"frame", "draw", "action"}));

  // Without an action it just ends.
  host->StartRoutine(Helper::StartOnNextFrame());
  app.Step();
  EXPECT_EQ(app.engine().routines().runningCount(), 0u);
}

TEST_F(HelperRoutineTest, TimerThreadEndsOneSecondEarlyOnItsFloatSum) {
  int actions = 0;
  int stops = 0;
  host->StartRoutine(Helper::StartThread([&] { ++actions; }, 3.0f, [&] { ++stops; }));
  // Ten seconds is well past the three asked for, so the counts are final and a second stop would
  // show.
  app.Step(60 * 10);
  EXPECT_EQ(actions, 100);  // the float timer first reaches 2 on step 101
  EXPECT_EQ(stops, 1);
}

TEST_F(HelperRoutineTest, ConditionThreadRepeatsInRealTimeUntilTold) {
  app.engine().time().SetTimeScale(0);
  int actions = 0;
  int stops = 0;
  bool stop = false;
  host->StartRoutine(Helper::StartThread([&] { ++actions; }, [&] { return stop; }, [&] { ++stops; }, 0.5f));
  // Game time stands still, so these four actions can come from real time alone: 2 s at 0.5 s
  // each.
  app.Step(60 * 2);  // four steps of 0.5 s
  EXPECT_EQ(actions, 4);
  stop = true;
  app.Step(60);
  // Another second would have room for two more actions. None comes, so the stop condition is
  // tested before the action.
  EXPECT_EQ(actions, 4);
  EXPECT_EQ(stops, 1);
}

TEST_F(HelperRoutineTest, RotationRoutineTurnsUntilCloseThenCompletes) {
  engine::Object* turner = app.engine().CreateObject("Turner");
  bool done = false;
  // The routine gets a reference to the object instead of a pointer, so it can notice when the
  // object is gone.
  host->StartRoutine(Helper::DOLocalRotateQuaternion(90, 6, turner->ref(), [&] { done = true; }));
  app.Step(5);
  const float early = turner->localRotation();
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 90);
  ASSERT_GT(FramesUntil(done), 0);
  // Completion means close to the target, not on it: up to 8 degrees may be left, but the turn
  // must not pass 90.
  EXPECT_GE(turner->localRotation(), 90 - 8);
  EXPECT_LE(turner->localRotation(), 90);
}

TEST_F(HelperRoutineTest, RotationRoutineStopsQuietlyWhenItsObjectIsGone) {
  engine::Object* turner = app.engine().CreateObject("Turner");
  bool done = false;
  host->StartRoutine(Helper::DOLocalRotateQuaternion(90, 1, turner->ref(), [&] { done = true; }));
  app.Step(3);
  turner->Destroy();
  app.Step(600);
  EXPECT_FALSE(done);
  // No routine is left running, so the missing completion call means that it ended early and is
  // not still waiting.
  EXPECT_EQ(app.engine().routines().runningCount(), 0u);
}

// ---- vectors ----

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(HelperVectorTest, PointAtADistance) {
  // With a direction of length 2 the two forms differ: this one lands 11 away, the next exactly
  // the 10 asked for. With a direction of length 1 this form is exact too, as the third check
  // shows: 2 + 10 = 12.
  ExpectNear(Helper::GetPointDistanceFromObject(10, {0, -2, 0}, {}), {0, -11, 0});
  ExpectNear(Helper::GetPointDistanceFromObject_new(10, {0, -2, 0}, {}), {0, -10, 0});
  ExpectNear(Helper::GetPointDistanceFromObject(10, {1, 0, 0}, {2, 3, 0}), {12, 3, 0});
  // No direction: no move beyond the direction itself.
  ExpectNear(Helper::GetPointDistanceFromObject_new(5, {}, {1, 1, 0}), {1, 1, 0});
}

// (x, y) turned clockwise by `degrees`.
Vec3 Clockwise(Vec3 v, float degrees) {
  // The usual rotation formula turns anticlockwise, hence the minus sign. For example (0, 1)
  // turned by 90 gives (1, 0).
  const float r = -degrees * engine::kDeg2Rad;
  return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r), 0};
}

TEST(HelperVectorTest, DirectionFromAngleTurnsClockwise) {
  // The start point is deliberately not the origin. The expected values ignore it, since the
  // result is a direction and not a position.
  const Vec3 start{3, -1, 0};
  for (Vec3 base : {Vec3{0, 1, 0}, Vec3{1, 0, 0}, Vec3{-0.6f, 0.8f, 0}}) {
    for (float angle : {30.0f, 90.0f, 120.0f, 150.0f, 200.0f, 230.0f, 300.0f, 400.0f}) {
      SCOPED_TRACE(angle);
      // Angles above 360 are expected to wrap once, so 400 must give the same as 40.
      const float turned = angle > 360 ? angle - 360 : angle;
      ExpectNear(Helper::GetDirectionFromAngle_2(base, angle, start), Clockwise(base, turned));
    }
    // A negative angle is taken as its size.
    ExpectNear(Helper::GetDirectionFromAngle_2(base, -150, start), Helper::GetDirectionFromAngle_2(base, 150, start));
  }
}

TEST(HelperVectorTest, DirectionFromAngleSpecialAngles) {
  const Vec3 p{0, 2, 0};  // not unit: shows which results are normalised
  ExpectNear(Helper::GetDirectionFromAngle_2(p, 0, {}), p);
  ExpectNear(Helper::GetDirectionFromAngle_2(p, 180, {}), {0, -2, 0});
  // The length 2 is lost here and the result has length 1, while the results for 0 and 180 keep
  // it.
  ExpectNear(Helper::GetDirectionFromAngle_2(p, 90, {}), {1, 0, 0});
}

TEST(HelperVectorTest, DirectionWithoutReversalTurnsFromTheBaseAsIs) {
  const Vec3 up{0, 1, 0};
  // Between 90 and 270 the base is not reversed, so 200 turns like 20.
  ExpectNear(Helper::GetDirectionFromAngle(up, 200, {}), Clockwise(up, 20));
  // The same input gives opposite results in the two forms, as turns of 20 and 200 degrees lie 180
  // apart.
  ExpectNear(Helper::GetDirectionFromAngle_2(up, 200, {}), Clockwise(up, 200));
  // Below 90 this form makes the plain turn, as the other one does.
  ExpectNear(Helper::GetDirectionFromAngle(up, 30, {}), Clockwise(up, 30));
}

TEST(HelperVectorTest, RotateDirectionPicksTheShorterWay) {
  struct Case {
    float from, to;
    bool clockwiseNotLonger;
  };
  // The angle is read from y and wraps: from 350 to 10 is 20 degrees clockwise, while 10 to 350 is
  // 340 that way and so goes back. A tie at 180 and equal angles both count as clockwise.
  for (const Case c : {Case{10, 20, true}, Case{20, 10, false}, Case{0, 180, true}, Case{350, 10, true},
                       Case{10, 350, false}, Case{-10, 10, true}, Case{45, 45, true}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    EXPECT_EQ(Helper::GetRotateDirection({0, c.from, 0}, {0, c.to, 0}), c.clockwiseNotLonger);
  }
}

TEST_F(HelperRoutineTest, LookAtTurnsAShareOfTheWayEachCall) {
  engine::Object* bird = app.engine().CreateObject("Bird");
  // The turn depends on the length of the last frame, so one has to have run before the helpers
  // are called.
  app.Step();  // a frame with a 1/60 s delta
  // Direction (1, 0): atan2 0, target 90. A share of 1/60 x 6 = 0.1.
  Helper::LookAtToDirection({1, 0, 0}, *bird, 6);
  EXPECT_NEAR(bird->rotation(), 9, 1e-3f);
  // Puts the bird back, so that a turn in the next call would show as a change from 0.
  bird->SetRotation(0);
  Helper::LookAtToPositionAngleDetal({5, 0, 0}, *bird, -90, 60);  // target 0: no turn
  EXPECT_NEAR(bird->rotation(), 0, 1e-3f);
  // A speed of 60 at 1/60 s gives a share of 1, so a single call covers the whole turn.
  Helper::LookAtToPosition({0, 5, 0}, *bird, 60);  // straight up: target 180, whole way
  // The sign is dropped because 180 and -180 are the same rotation.
  EXPECT_NEAR(std::fabs(bird->rotation()), 180, 1e-3f);
}

// ---- lists and random picks ----

// The shuffle written out longhand, drawing straight from the generator.
std::vector<int> ReferenceShuffle(std::vector<int> list) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    // The order of the draws matters, as each seed gives one fixed sequence. The upper bound n is
    // not included, so both values are usable indices, and when they are equal the swap changes
    // nothing.
    const int a = engine::Random::Range(0, n);
    const int b = engine::Random::Range(0, n);
    std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
  }
  return list;
}

TEST(HelperListTest, ShufflesArePermutationsRepeatableForASeed) {
  std::vector<int> original(12);
  std::iota(original.begin(), original.end(), 0);
  using Shuffle = std::vector<int>& (*)(std::vector<int>&);
  // All three variants are held to the same algorithm, draw for draw.
  for (Shuffle shuffle : {Shuffle(&Helper::DisruptiveList<int>), Shuffle(&Helper::DisruptiveListObject<int>),
                          Shuffle(&Helper::DisruptiveListSelf<int>)}) {
    engine::Random::Seed(99);
    std::vector<int> list = original;
    std::vector<int>& returned = shuffle(list);
    // The shuffle works in place and returns the caller's own list.
    EXPECT_EQ(&returned, &list);
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), original.begin(), original.end()));
    EXPECT_NE(list, original);
    // The next value drawn serves as a fingerprint of the generator's state. It is compared below,
    // after the longhand shuffle has run from the same seed.
    const int after = engine::Random::Range(0, 1000000);

    engine::Random::Seed(99);
    EXPECT_EQ(ReferenceShuffle(original), list);
    // Exactly two draws per item: the generator is where the reference left it.
    EXPECT_EQ(engine::Random::Range(0, 1000000), after);
  }
}

TEST(HelperListTest, TinyListsAreLeftAlone) {
  engine::Random::Seed(5);
  const int expectedNext = engine::Random::Range(0, 1000000);
  engine::Random::Seed(5);
  std::vector<int> empty;
  Helper::DisruptiveList(empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(engine::Random::Range(0, 1000000), expectedNext);  // nothing drawn

  std::vector<std::string> one{"only"};
  Helper::DisruptiveList(one);
  EXPECT_EQ(one, std::vector<std::string>{"only"});
}

TEST(HelperListTest, RandomUnduplicatedAvoidsTheOldValues) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Random::Seed(seed);
    // The two forms take their arguments in opposite order: here the old value comes before the
    // candidates, in the call below the candidates come before the excluded list.
    const int picked = Helper::RandomUnduplicated(3, {1, 2, 3, 4});
    EXPECT_NE(picked, 3);
    EXPECT_TRUE(picked >= 1 && picked <= 4);
    const int other = Helper::RandomUnduplicated({1, 2, 3, 4}, {1, 4});
    EXPECT_TRUE(other == 2 || other == 3) << other;
  }
  // With nothing new to pick, the form with one old value gives that value back, also for an empty
  // list. The list form returns 0.
  EXPECT_EQ(Helper::RandomUnduplicated(7, {7, 7}), 7);
  EXPECT_EQ(Helper::RandomUnduplicated(7, {}), 7);
  EXPECT_EQ(Helper::RandomUnduplicated({1, 2}, {1, 2}), 0);
}

TEST(HelperListTest, RandomCustomSkipsExcludedAndNegativeValues) {
  test_support::LogCapture errors(engine::Log::Level::kError);
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Random::Seed(seed);
    // Negative numbers are skipped and 0, 2 and 4 are excluded. As 5 must not come up either, the
    // upper bound is not part of the range and 1 and 3 remain.
    const int picked = Helper::RandomCustom(-3, 5, {0, 2, 4});
    EXPECT_TRUE(picked == 1 || picked == 3) << picked;
  }
  // Drops what the loop may have logged, so that the count below covers the next call alone.
  errors.Clear();
  // The range leaves 0 and 1, both excluded, so the result is -1 and one error is logged.
  EXPECT_EQ(Helper::RandomCustom(-3, 2, {0, 1}), -1);
  EXPECT_EQ(errors.lines().size(), 1u);
}

TEST(HelperListTest, SelectionSortTakesTheFirstOfEqualsEachRound) {
  using Item = std::pair<int, char>;
  std::vector<Item> items{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
  Helper::Compare<Item> byKey = [](const Item& x, const Item& y) { return x.first - y.first; };
  std::vector<Item>& sorted = Helper::SelectionSortList(items, byKey);
  EXPECT_EQ(&sorted, &items);
  // The letters show what happens to equal keys: a and c both have key 2, and a ends up behind c
  // although it started ahead, so the sort doesn't keep the order of equals.
  std::string order;
  for (const Item& item : items) order += item.second;
  // Round by round: e to the front (swapping a back), b, then d, then c stays.
  EXPECT_EQ(order, "ebdca");
}

TEST(HelperListTest, RowSizesOfTheSmallLayouts) {
  // Entry n - 1 holds the row sizes for n items, so each row list adds up to its n: for 8 items 1
  // + 2 + 3 + 2.
  const std::vector<std::vector<int>> expected{
      {1}, {2}, {1, 2}, {2, 2}, {1, 2, 2}, {1, 2, 2, 1}, {1, 2, 2, 2}, {1, 2, 3, 2}, {1, 2, 3, 3}, {2, 3, 3, 2}};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(Helper::SetPos(n, 3), expected[static_cast<size_t>(n - 1)]) << n;
  EXPECT_TRUE(Helper::SetPos(0, 3).empty());
}

TEST(HelperListTest, LargerLayoutsPlaceEveryItemInRowsWithinTheCap) {
  for (int n = 11; n <= 40; ++n) {
    const std::vector<int> rows = Helper::SetPos(n, 4);
    // The exact layouts are left open for these sizes. What must hold is that the rows add up to
    // n, none is above the cap of 4 and none is empty.
    EXPECT_EQ(std::accumulate(rows.begin(), rows.end(), 0), n) << n;
    EXPECT_LE(*std::max_element(rows.begin(), rows.end()), 4) << n;
    EXPECT_GE(*std::min_element(rows.begin(), rows.end()), 1) << n;
  }
  // Rows grow by one up to the cap and the last takes what is left: 1 + 2 + 3 leaves 1 of 7. A cap
  // of 0 doesn't hold the rows back.
  EXPECT_EQ(Helper::PosHandle(7, 3), (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(Helper::PosHandle(6, 0), (std::vector<int>{1, 2, 3}));
}

// ---- numbers and screen ----

TEST(HelperNumberTest, DecimalRoundingCutsTowardsZero) {
  struct Case {
    double num;
    int places;
    double expected;
  };
  // The negative cases tell cutting from rounding down: -2.567 at one place gives -2.5, where
  // rounding down would give -2.6.
  for (const Case c : {Case{3.14159, 2, 3.14}, Case{2.999, 1, 2.9}, Case{-2.567, 1, -2.5}, Case{5.75, 0, 5},
                       Case{-0.99, 0, 0}}) {
    EXPECT_NEAR(Helper::DecimalRounding(c.num, c.places), c.expected, 1e-9) << c.num << " " << c.places;
  }
}

TEST(HelperNumberTest, GreatestCommonDivisor) {
  // The smaller number may come first. Dividing both by 120 gives 9 and 16.
  EXPECT_EQ(Helper::gcd(1080, 1920), 120);
  // Zero is allowed on either side and yields the other number.
  EXPECT_EQ(Helper::gcd(7, 0), 7);
  EXPECT_EQ(Helper::gcd(0, 5), 5);
  EXPECT_EQ(Helper::gcd(17, 5), 1);
}

TEST(HelperNumberTest, ScreenAspects) {
  struct Case {
    int width, height;
    bool fourThree, sixteenNine;
  };
  // Width is compared with height in portrait order: 1080x1920 is 9:16 and 768x1024 is 3:4, while
  // the same 16:9 shape on its side counts as neither.
  for (const Case c : {Case{1080, 1920, false, true}, Case{768, 1024, true, false}, Case{1920, 1080, false, false},
                       Case{1170, 2532, false, false}}) {
    engine::HeadlessOptions options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    // The aspect helpers take no size, so each case needs a running engine with its own screen.
    engine::HeadlessApp app(std::move(options));
    EXPECT_EQ(Helper::IsFourThreeAspect(), c.fourThree) << c.width << "x" << c.height;
    EXPECT_EQ(Helper::IsSixteenNineAspect(), c.sixteenNine) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// ---- dates ----

using device::DateTime;
using device::DateTimeKind;

TEST(HelperDateTest, ReadsTheInvariantForms) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  // A leap day, so the cases also cover the 29th of February in a year that has one.
  const DateTime lunch = DateTime::FromCivil(2024, 2, 29, 13, 5, 9);
  // Slashed dates that start with the month, dates that start with the year, surrounding blanks
  // and both clock styles are read. 1:05:09 PM is 13:05:09, 12:00:00 AM is midnight, and the
  // fraction .25 is 250 ms.
  for (const Case& c : {Case{"02/29/2024 13:05:09", lunch}, Case{"2/29/2024 13:05:09", lunch},
                        Case{"  2024-02-29T13:05:09 ", lunch}, Case{"2024/2/29 1:05:09 PM", lunch},
                        Case{"2024-02-29 13:05", DateTime::FromCivil(2024, 2, 29, 13, 5, 0)},
                        Case{"12/31/1999", DateTime::FromCivil(1999, 12, 31)},
                        Case{"1/2/2025 12:00:00 AM", DateTime::FromCivil(2025, 1, 2, 0, 0, 0)},
                        Case{"2025-01-02T03:04:05.25", DateTime::FromCivil(2025, 1, 2, 3, 4, 5, 250)}}) {
    SCOPED_TRACE(c.text);
    DateTime result;
    // The default lies far from all the expected values, so a silent fallback can't pass as a
    // successful read.
    EXPECT_TRUE(Helper::ParseTime(c.text, result, DateTime::MaxValue()));
    EXPECT_EQ(result.ticks(), c.expected.ticks());
    EXPECT_EQ(result.kind(), DateTimeKind::kUnspecified);
  }
}

TEST(HelperDateTest, ZonedTextReadsAsLocalTimeOfThatMoment) {
  const DateTime utc = DateTime::FromCivil(2024, 7, 1, 10, 0, 0, 0, DateTimeKind::kUtc);
  // The three texts name the same moment: 12:00 at +02:00 and 05:30 at -04:30 are both 10:00 UTC.
  for (const char* text : {"2024-07-01T10:00:00Z", "2024-07-01T12:00:00+02:00", "07/01/2024 05:30:00 -04:30"}) {
    SCOPED_TRACE(text);
    const DateTime result = Helper::ParseTime(text, DateTime::MaxValue());
    EXPECT_EQ(result.kind(), DateTimeKind::kLocal);
    // The expected value is converted in the same way, so the test doesn't depend on the time zone
    // of the machine.
    EXPECT_EQ(result.ticks(), device::ToLocalTime(utc).ticks());
  }
}

TEST(HelperDateTest, UnreadableTextFallsBack) {
  // A clock that is set by hand makes the current time comparable tick for tick. The scoped
  // installation ends before the clock itself is destroyed.
  device::SettableClock clock(DateTime::FromCivil(2024, 3, 10, 8, 0, 0, 0, DateTimeKind::kUtc));
  device::ScopedClock installed(clock);
  const DateTime now = clock.Now();
  const DateTime fallback = DateTime::FromCivil(2020, 5, 5);
  struct Case {
    const char* text;
    DateTime defaultValue;
    DateTime expected;
  };
  // Blank text gives the current time even when a default is passed, while unreadable text gives
  // the default. A default of MinValue counts as none, so 2024-13-01 falls back to the current
  // time as well.
  for (const Case& c : {Case{"", fallback, now}, Case{"   ", fallback, now}, Case{"02/30/2024", fallback, fallback},
                        Case{"yesterday", fallback, fallback}, Case{"2024-13-01", DateTime::MinValue(), now},
                        Case{"13/01/2024", fallback, fallback}, Case{"1/1/2024 25:00", fallback, fallback},
                        Case{"1/1/2024 13:00 PM", fallback, fallback}, Case{"1/1/2024 10:00 trailing", fallback, fallback},
                        Case{"1/1/24", fallback, fallback}}) {
    SCOPED_TRACE(c.text);
    DateTime result;
    EXPECT_FALSE(Helper::ParseTime(c.text, result, c.defaultValue));
    // The result is filled in even though the call returns false, so callers get a usable time
    // either way.
    EXPECT_EQ(result.ticks(), c.expected.ticks());
  }
}

}  // namespace
}  // namespace shell
