/*
 * Steps a real engine with a manual clock at 60 frames a second, so that a tween's value at a
 * given frame can be worked out by hand: 30 frames are half of a 1 s tween. A test makes tweens or
 * sequences between frames or from a hook or callback, steps a counted number of frames, then
 * reads the target, the handle and the callback counters. Most use a linear ease to keep the sums
 * simple. The later groups cover sequences, which drive their child tweens on one timeline, and
 * the component that builds and replays a tween from a factory.
 */
#include "platform/engine/timing/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"

namespace engine {
namespace {

// Runs a function in its OnFrame (step 6), before the tween step.
class FrameHook : public Component {
 public:
  std::function<void()> onFrame;

 protected:
  void OnFrame() override {
    if (onFrame) onFrame();
  }
};

// Something a To<T> tween writes into, owned by a component.
class Tint : public Component {
 public:
  Color color = Color::White();
};

// Owns the clock and the engine, so each test starts with no tweens, a time scale of its own and
// one frame already behind it.
class TweenTest : public ::testing::Test {
 protected:
  TweenTest() { Step(); }  // the first frame has no delta; start past it

  // The clock moves before the frame runs; the other way round, each frame would work with the
  // time of the one before.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      clock.Tick();
      engine.Frame();
    }
  }

  Object* Make(const char* name = "thing") { return engine.CreateObject(name); }

  // Static because it is called while the engine member is being initialised, before the fixture
  // is complete.
  static EngineConfig WithClock(ManualClock* clock) {
    EngineConfig config;
    config.clock = clock;
    return config;
  }

  // Declared before engine because the engine's config holds a pointer to it: members are built in
  // this order and destroyed in reverse, so the clock outlives the engine.
  ManualClock clock{60};
  Engine engine{WithClock(&clock)};
};

// For values partway through, where summed frame times and easing leave rounding errors. Landing
// values are mostly compared exactly, since a finished tween is expected to set its end value
// itself.
constexpr float kTol = 1e-4f;

// ---- timing and completion ----

TEST_F(TweenTest, MadeBetweenFramesItRunsItsDurationAndLandsExactlyOnTheEnd) {
  Object* o = Make();
  int completions = 0;
  Vec3 atCompletion;
  Tween t = Tween::Move(o, {10, 0.7f, -3}, 1.0f).SetEase(Ease::kLinear).OnComplete([&] {
    ++completions;
    atCompletion = o->position();
  });
  Step(30);
  EXPECT_NEAR(o->position().x, 5.0f, kTol);
  // Stops at frame 59 of the 60 that 1 s takes, so finishing even one frame early would show.
  Step(29);
  EXPECT_LT(o->position().x, 10.0f);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(t.IsPlaying());
  Step();
  EXPECT_EQ(o->position(), Vec3(10, 0.7f, -3));
  EXPECT_EQ(atCompletion, Vec3(10, 0.7f, -3)) << "OnComplete runs after the final value is set";
  Step(10);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, MadeInOnFrameItReadsItsStartInThatFramesTweenStep) {
  Object* o = Make();
  Object* host = Make("host");
  Tween t;
  int frame = 0;
  host->AddComponent<FrameHook>()->onFrame = [&] {
    // The hook runs every frame, but only its first call may make the tween; otherwise each frame
    // would start another one on the same object.
    if (++frame != 1) return;
    t = Tween::LocalMove(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear);
    o->SetLocalPosition({4, 0, 0});  // still before the tween step: this is the start
  };
  Step();  // the tween is made and captures x = 4
  EXPECT_EQ(o->localPosition().x, 4.0f);
  Step(30);
  // The frame that made the tween only read the start and added no time. Thirty frames later it is
  // halfway from 4 to 10, which is 7.
  EXPECT_NEAR(o->localPosition().x, 7.0f, kTol);
  Step(29);
  EXPECT_TRUE(t.IsActive());
  Step();
  EXPECT_EQ(o->localPosition().x, 10.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, StartIsReadWhenTheDelayEnds) {
  Object* o = Make();
  Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear).SetDelay(0.5f);
  Step(15);
  EXPECT_EQ(o->position().x, 0.0f) << "nothing moves during the delay";
  o->SetPosition({2, 0, 0});
  // The delay ends at frame 30 and the start is read as 2, not the 0 the object had when the tween
  // was made. At frame 60 the move is half done: 2 + 8 * 0.5 = 6.
  Step(15 + 30);
  EXPECT_NEAR(o->position().x, 6.0f, kTol);
  Step(30);
  EXPECT_EQ(o->position().x, 10.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Object* o = Make();
  Tween::Scale(o, 3.0f, 1.0f);
  Step(30);
  // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75 of the way, so a scale going from 1 to 3 stands
  // at 2.5. A linear ease would give 2.
  EXPECT_NEAR(o->localScale().x, 1 + 2 * 0.75f, kTol);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  Object* o = Make();
  o->SetPosition({2, 1, 0});
  Tween::Move(o, {5, -1, 0}, 0.5f).SetRelative();
  Step(30);
  // The start (2, 1, 0) plus the offset (5, -1, 0) gives (7, 0, 0).
  EXPECT_EQ(o->position(), Vec3(7, 0, 0));
}

TEST_F(TweenTest, ZeroDurationLandsOnTheFirstStep) {
  Object* o = Make();
  int completions = 0;
  Tween::LocalMove(o, {3, 3, 0}, 0).OnComplete([&] { ++completions; });
  Step();
  EXPECT_EQ(o->localPosition(), Vec3(3, 3, 0));
  // Further frames show that completion is reported once, not again on every frame after landing.
  Step(3);
  EXPECT_EQ(completions, 1);
}

// ---- loops ----

struct LoopCase {
  const char* name;
  // How many times the tween plays in all, the first included; -1 plays without end.
  int loops;
  LoopType type;
  int frames;
  // Expected position after `frames` frames of a linear 0 to 10 move that takes 60 frames a loop.
  float x;
  bool done;
  int steps;  // OnStepComplete calls so far
};

TEST_F(TweenTest, LoopTypes) {
  // 75 frames are 1.25 loops: restart is a quarter along again at 2.5, yoyo is a quarter back from
  // 10 at 7.5, and incremental adds a quarter to the first 10 for 12.5. 615 frames are 10.25
  // loops, and the eleventh loop of a yoyo runs forward, so both endless rows stand at 2.5. The
  // last loop counts as a step as well as a completion, hence 2 steps at 120 frames.
  const LoopCase cases[] = {
      {"restart, into the second loop", 2, LoopType::kRestart, 75, 2.5f, false, 1},
      {"restart, done", 2, LoopType::kRestart, 120, 10, true, 2},
      {"yoyo, coming back", 2, LoopType::kYoyo, 75, 7.5f, false, 1},
      {"yoyo, back at the start", 2, LoopType::kYoyo, 120, 0, true, 2},
      {"yoyo, three loops end at the end", 3, LoopType::kYoyo, 180, 10, true, 3},
      {"incremental, carrying on", 2, LoopType::kIncremental, 75, 12.5f, false, 1},
      {"incremental, done", 2, LoopType::kIncremental, 120, 20, true, 2},
      {"endless yoyo keeps going", -1, LoopType::kYoyo, 615, 2.5f, false, 10},
      {"endless restart keeps going", -1, LoopType::kRestart, 615, 2.5f, false, 10},
  };
  for (const LoopCase& c : cases) {
    Object* o = Make(c.name);
    int completions = 0, steps = 0;
    Tween t = Tween::Move(o, {10, 0, 0}, 1.0f)
                  .SetEase(Ease::kLinear)
                  .SetLoops(c.loops, c.type)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completions; });
    Step(c.frames);
    EXPECT_NEAR(o->position().x, c.x, kTol) << c.name;
    EXPECT_EQ(completions, c.done ? 1 : 0) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(t.IsActive(), !c.done) << c.name;
    // Ends the endless cases, whose callbacks refer to counters that go out of scope with this
    // round.
    t.Kill();
    o->DestroyNow();
  }
}

TEST_F(TweenTest, YoyoComesBackAlongTheSameEasedCurve) {
  Object* o = Make();
  Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kInQuad).SetLoops(2, LoopType::kYoyo);
  Step(15);
  const float out = o->position().x;
  Step(90);  // 1.75 s: a quarter before the end of the way back
  EXPECT_NEAR(o->position().x, out, kTol);
  // In-quad at a quarter is 0.25 * 0.25 = 0.0625, so x is 0.625 both ways. Easing the way back as
  // a fresh move would give 10 * (1 - 0.75 * 0.75) = 4.375 at the same moment.
  EXPECT_NEAR(out, 10 * 0.0625f, kTol);
}

// ---- time kinds ----

TEST_F(TweenTest, UnscaledTweensRunAtTimeScaleZeroWhileGameOnesStop) {
  // Both begin at -1, a value the tweens do not produce, so the later check for 0 proves that the
  // stopped tween still wrote its start value.
  float game = -1, real = -1;
  Tween::Value(0, 1, 1.0f, [&](float v) { game = v; }).SetEase(Ease::kLinear);
  Tween::Value(0, 1, 1.0f, [&](float v) { real = v; }).SetEase(Ease::kLinear).SetUnscaled();
  engine.time().SetTimeScale(0);
  Step(30);
  EXPECT_EQ(game, 0.0f);
  EXPECT_NEAR(real, 0.5f, kTol);
  engine.time().SetTimeScale(2);
  Step(15);
  // Fifteen frames at scale 2 are 0.5 s of game time, starting from 0. The real tween ignores the
  // scale and has 45 frames, or 0.75 s.
  EXPECT_NEAR(game, 0.5f, kTol);
  EXPECT_NEAR(real, 0.75f, kTol);
}

TEST_F(TweenTest, TimeKindCanChangeWhileRunning) {
  float value = 0;
  Tween t = Tween::Value(0, 1, 1.0f, [&](float v) { value = v; }).SetEase(Ease::kLinear);
  Step(30);
  engine.time().SetTimeScale(0);
  Step(6);
  EXPECT_NEAR(value, 0.5f, kTol);
  t.SetTimeKind(TimeKind::kReal);
  Step(6);
  // The elapsed time carries over the switch: 0.5 s of game time plus 6 real frames of 0.1 s. The
  // real time that passed before the switch is not caught up.
  EXPECT_NEAR(value, 0.6f, kTol);
}

// ---- kill and complete ----

TEST_F(TweenTest, KillWithOrWithoutCompleting) {
  // A plain kill leaves x at the halfway 5 and stays silent; a completing kill jumps to 10 and
  // calls OnComplete once.
  struct Case {
    bool complete;
    float x;
    int completions;
  } cases[] = {{false, 5, 0}, {true, 10, 1}};
  for (const Case& c : cases) {
    Object* o = Make();
    int completions = 0;
    Tween t = Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear).OnComplete([&] { ++completions; });
    Step(30);
    t.Kill(c.complete);
    EXPECT_NEAR(o->position().x, c.x, kTol) << c.complete;
    Step(60);
    EXPECT_NEAR(o->position().x, c.x, kTol) << "a killed tween no longer moves";
    EXPECT_EQ(completions, c.completions) << c.complete;
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // a stale handle does nothing
    EXPECT_EQ(completions, c.completions);
  }
}

TEST_F(TweenTest, CompleteSkipsTheDelayAndEndsAnEndlessTweenAtItsLoopEnd) {
  Object* a = Make("a");
  Object* b = Make("b");
  int completions = 0;
  Tween delayed = Tween::Move(a, {4, 0, 0}, 1.0f).SetDelay(5).OnComplete([&] { ++completions; });
  Tween endless = Tween::Move(b, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear).SetLoops(-1, LoopType::kIncremental);
  // At 1.5 s `delayed` is still inside its 5 s delay and has not moved.
  Step(90);  // b in its second loop
  delayed.Complete();
  endless.Complete();
  EXPECT_EQ(a->position().x, 4.0f);
  EXPECT_EQ(completions, 1);
  // An endless tween has no final end, so Complete takes it to the end of the loop it is in. The
  // second incremental loop runs from 10 to 20.
  EXPECT_NEAR(b->position().x, 20.0f, kTol);
  EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, KillTargetStopsEveryTweenOfThatObjectOnly) {
  for (bool complete : {false, true}) {
    Object* o = Make("o");
    Object* other = Make("other");
    int completions = 0;
    Tween move = Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear).OnComplete([&] { ++completions; });
    Tween scale = Tween::Scale(o, 2.0f, 1.0f).SetEase(Ease::kLinear).OnComplete([&] { ++completions; });
    // Same kind of tween on another object, to show that killing goes by target.
    Tween kept = Tween::Move(other, {10, 0, 0}, 1.0f);
    Step(30);
    EXPECT_TRUE(engine.tweens().HasTweens(o));
    engine.tweens().KillTarget(o, complete);
    EXPECT_FALSE(engine.tweens().HasTweens(o));
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(scale.IsActive());
    EXPECT_TRUE(kept.IsActive());
    EXPECT_EQ(completions, complete ? 2 : 0);
    EXPECT_NEAR(o->position().x, complete ? 10.0f : 5.0f, kTol);
    EXPECT_NEAR(o->localScale().x, complete ? 2.0f : 1.5f, kTol);
    // Its target is not destroyed, so it would otherwise play on through the next round.
    kept.Kill();
  }
}

TEST_F(TweenTest, KillByIdAndKillAll) {
  Object* a = Make("a");
  Object* b = Make("b");
  Object* c = Make("c");
  Tween ta = Tween::Move(a, {1, 0, 0}, 1).SetId("pulse");
  Tween tb = Tween::Move(b, {1, 0, 0}, 1).SetId("pulse");
  Tween tc = Tween::Move(c, {1, 0, 0}, 1).SetId("other");
  engine.tweens().KillById("pulse");
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tb.IsActive());
  EXPECT_TRUE(tc.IsActive());
  // A sequence is included because KillAll has to reach it and the tween it drives; the count of 0
  // below covers both.
  Sequence s = Sequence::Make().Append(Tween::Scale(a, 2, 1));
  engine.tweens().KillAll();
  EXPECT_FALSE(tc.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

// ---- targets that go away ----

TEST_F(TweenTest, DestroyedTargetKillsItsTweensAtTheStructuralStep) {
  Object* o = Make();
  int completions = 0, updates = 0;
  Tween t = Tween::Move(o, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; }).OnUpdate([&] { ++updates; });
  Step(10);
  o->Destroy();
  EXPECT_TRUE(t.IsActive()) << "removal waits for the end of the frame";
  Step();
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(engine.tweens().HasTweens(o));
  // Taken after the removal frame, so that an update made while the object still existed does not
  // count against the test.
  const int updatesAtRemoval = updates;
  Step(90);  // under ASan a write to the freed object would fail here
  EXPECT_EQ(updates, updatesAtRemoval);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, TargetRemovedEarlierInTheFrameIsNeverTouched) {
  Object* o = Make();
  Object* host = Make("host");
  Tween t = Tween::Scale(o, 2, 1.0f);
  bool removed = false;
  host->AddComponent<FrameHook>()->onFrame = [&] {
    // The hook runs every frame, and after the first one `o` is a dangling pointer that must not
    // be used again.
    if (removed) return;
    removed = true;
    o->DestroyNow();  // freed at the end of this frame, after the tween step
  };
  Step(60);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ComponentTargetStopsWhenTheComponentAloneIsRemoved) {
  Object* o = Make();
  Tint* tint = o->AddComponent<Tint>();
  int writes = 0;
  // Getter and setter hold a raw pointer to the component. Only the first argument tells the tween
  // whose lifetime to follow, and without it the setter would write to freed memory once the
  // component is gone.
  Tween t = Tween::To(
      tint, [tint] { return tint->color; },
      [tint, &writes](Color c) {
        tint->color = c;
        ++writes;
      },
      Color::Clear(), 1.0f);
  Step(10);
  // Shows that the tween did run, so the unchanged write count later means it stopped.
  EXPECT_LT(tint->color.a, 1.0f);
  tint->Destroy();
  Step();
  const int writesAtRemoval = writes;
  Step(60);  // the component's memory is gone: ASan catches any write
  EXPECT_EQ(writes, writesAtRemoval);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(o->removed());
}

TEST_F(TweenTest, TweenOnAnAlreadyRemovedTargetIsInactive) {
  Object* o = Make();
  // Taken while the object is still there; after DestroyNow only the reference is used.
  ObjectRef ref = o->ref();
  o->DestroyNow();
  int writes = 0;
  Tween t = Tween::To(ref, [] { return 0.0f; }, [&](float) { ++writes; }, 1.0f, 0.5f);
  Step(40);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(writes, 0);
}

// ---- callbacks changing the tween set ----

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensSafely) {
  Object* a = Make("a");
  Object* b = Make("b");
  Object* victim = Make("victim");
  std::vector<Object*> crowd;
  for (int i = 0; i < 300; ++i) crowd.push_back(Make("crowd"));  // more than one storage chunk
  int selfKills = 0;
  // Declared before it is assigned so that the lambda can capture the handle by reference and find
  // it filled in when it runs.
  Tween self;
  self = Tween::Value(0, 1, 1.0f, [&](float v) {
    if (v > 0.2f && self.IsActive()) {
      self.Kill();  // from inside its own update
      ++selfKills;
    }
  });
  Tween chained;
  Tween later;  // made after the first, so it is killed before its own step
  Tween::Move(a, {1, 0, 0}, 0.25f).OnComplete([&] {
    later.Kill();
    // Adds 300 tweens while the engine is in the middle of stepping its tweens, so the storage has
    // to grow without upsetting that pass.
    for (Object* o : crowd) Tween::Scale(o, 2.0f, 0.5f).SetEase(Ease::kLinear);
    chained = Tween::Move(b, {5, 0, 0}, 0.5f).SetEase(Ease::kLinear);
  });
  later = Tween::Move(victim, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear);
  Step(15);
  const float victimAtKill = victim->position().x;
  // The first move completes in frame 15 and kills `later` before its turn in that frame, so the
  // victim has had 14 steps of 1/60 s: about 2.333. A fifteenth step would give 2.5.
  EXPECT_NEAR(victimAtKill, 10 * 14 / 60.0f, kTol);
  EXPECT_TRUE(chained.IsActive());
  EXPECT_EQ(b->position().x, 0.0f) << "a tween made in the tween step first steps next frame";
  Step(30);
  EXPECT_EQ(victim->position().x, victimAtKill);
  // The chained move starts stepping in frame 16 and takes 30 frames, so it lands exactly in frame
  // 45.
  EXPECT_EQ(b->position().x, 5.0f);
  for (Object* o : crowd) EXPECT_EQ(o->localScale().x, 2.0f);
  EXPECT_EQ(selfKills, 1);
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, CallbackMayReplaceItselfOrRestartItsTween) {
  Object* o = Make();
  int first = 0, second = 0;
  Tween t;
  // Without auto-kill off, the finished tween would be removed and could no longer report
  // IsComplete at the end of the test.
  t = Tween::Move(o, {1, 0, 0}, 0.25f).SetAutoKill(false).OnComplete([&] {
    ++first;
    // Replaces the very callback that is running. The next line still reads the captured `t`, so
    // the old closure has to stay alive until it returns.
    t.OnComplete([&] { ++second; });
    t.Restart();
  });
  Step(15);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(o->position().x, 0.0f) << "restarted from its start";
  Step(15);
  EXPECT_EQ(first, 1);
  // The second run of 15 frames reports to the new callback only.
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(t.IsComplete());
}

// ---- control ----

TEST_F(TweenTest, PauseHoldsAndPlayGoesOn) {
  Object* o = Make();
  Tween t = Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear);
  Step(15);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  Step(30);
  EXPECT_NEAR(o->position().x, 2.5f, kTol);
  t.Play();
  // The 30 paused frames add nothing: 15 + 15 played frames make half of the move.
  Step(15);
  EXPECT_NEAR(o->position().x, 5.0f, kTol);
}

TEST_F(TweenTest, ShakeIsPlayedAndRewoundWhenItCompletes) {
  Object* o = Make();
  o->SetLocalRotation(3);
  int completions = 0;
  Tween shake;
  shake = Tween::LocalRotate(o, 10, 0.2f).SetLoops(2, LoopType::kRestart).OnComplete([&] {
    ++completions;
    // Rewinding inside OnComplete takes the tween out of its finished state, so it is kept, paused
    // at its start, although auto-kill was not turned off.
    shake.Rewind();
  });
  // Two loops of 0.2 s are 24 frames, so the completion falls in the last of them.
  Step(24);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(o->localRotation(), 3.0f);
  EXPECT_TRUE(shake.IsActive());
  EXPECT_FALSE(shake.IsPlaying());
  Step(30);
  EXPECT_EQ(o->localRotation(), 3.0f);
  shake.Restart();
  Step(6);
  // Six frames are half of a loop, on the way from 3 to 10.
  EXPECT_GT(o->localRotation(), 3.0f);
  Step(18);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(o->localRotation(), 3.0f);
}

TEST_F(TweenTest, RestartKeepsTheFirstStartValue) {
  Object* o = Make();
  o->SetLocalScale(0.5f);
  Tween t = Tween::Scale(o, 1.0f, 0.5f).SetAutoKill(false);
  Step(30);
  EXPECT_EQ(o->localScale().x, 1.0f);
  EXPECT_TRUE(t.IsComplete());
  t.Restart();
  // Restart writes the start value at once, without a frame. Reading the start afresh would find 1
  // here and leave a tween from 1 to 1.
  EXPECT_EQ(o->localScale().x, 0.5f);
  Step(30);
  EXPECT_EQ(o->localScale().x, 1.0f);
}

// ---- value kinds ----

TEST_F(TweenTest, ToWorksForEveryValueKind) {
  float f = 0;
  Vec2 v2;
  Vec3 v3;
  Color c = Color::Black();
  // With a null target there is no lifetime to follow, so what the lambdas capture must outlive
  // the tween. These locals do, as all four tweens finish within the 30 frames stepped.
  Tween::To(nullptr, [&] { return f; }, [&](float v) { f = v; }, 8.0f, 0.5f).SetEase(Ease::kLinear);
  Tween::To(nullptr, [&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(2, 4), 0.5f).SetEase(Ease::kLinear);
  Tween::To(nullptr, [&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3(2, 4, 6), 0.5f).SetEase(Ease::kLinear);
  Tween::To(nullptr, [&] { return c; }, [&](Color v) { c = v; }, Color(1, 0.5f, 0, 0), 0.5f).SetEase(Ease::kLinear);
  Step(15);
  EXPECT_NEAR(f, 4, kTol);
  EXPECT_NEAR(v2.y, 2, kTol);
  EXPECT_NEAR(v3.z, 3, kTol);
  EXPECT_NEAR(c.g, 0.25f, kTol);
  // Black is opaque, so alpha is halfway from 1 to 0 while green is halfway from 0 to 0.5.
  EXPECT_NEAR(c.a, 0.5f, kTol);
  Step(15);
  EXPECT_EQ(f, 8.0f);
  EXPECT_EQ(v2, Vec2(2, 4));
  EXPECT_EQ(v3, Vec3(2, 4, 6));
  EXPECT_EQ(c, Color(1, 0.5f, 0, 0));
}

TEST_F(TweenTest, ValueCountsUpToTheEnd) {
  std::vector<int> seen;
  Tween::Value(0, 100, 1.0f, [&](float v) { seen.push_back(static_cast<int>(std::lround(v))); })
      .SetEase(Ease::kLinear);
  // Ten frames more than the tween needs, to catch writes made after it has completed.
  Step(70);
  EXPECT_EQ(seen.size(), 60u) << "one write a frame until it completes";
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(TweenTest, RotateTurnsTheShortWayUnlessToldOtherwise) {
  // From 350 to 10 the short way is 20 degrees up, so halfway is 360; the angle is not wrapped
  // back to 0. With kFastBeyond360 the number itself is followed 340 down, and halfway is 350 -
  // 170 = 180.
  struct Case {
    RotateMode mode;
    float half;
  } cases[] = {{RotateMode::kFast, 360}, {RotateMode::kFastBeyond360, 180}};
  for (const Case& c : cases) {
    Object* o = Make();
    o->SetLocalRotation(350);
    Tween::LocalRotate(o, 10, 1.0f, c.mode).SetEase(Ease::kLinear);
    Step(30);
    EXPECT_NEAR(o->localRotation(), c.half, kTol);
    o->DestroyNow();
  }
}

TEST_F(TweenTest, EndlessIncrementalQuarterTurnsKeepAConstantSpeed) {
  Object* o = Make();
  Tween::Rotate(o, 180, 0.15f, RotateMode::kFastBeyond360)
      .SetRelative()
      .SetEase(Ease::kLinear)
      .SetLoops(-1, LoopType::kIncremental);
  Step(27);  // 0.45 s: three steps
  // Each loop adds 180 degrees in 9 frames, so 27 frames give 540. Three more frames are a third
  // of a loop, or 60 degrees, with no pause or jump where one loop meets the next.
  EXPECT_NEAR(o->rotation(), 540, 0.01f);
  Step(3);
  EXPECT_NEAR(o->rotation(), 600, 0.01f);
}

TEST_F(TweenTest, PathPassesThroughItsPointsAtEvenSpeed) {
  Object* o = Make();
  o->SetPosition({0, 0, 0});
  Tween::Path(o, {{10, 0, 0}, {10, 10, 0}}, 2.0f).SetEase(Ease::kLinear);
  float closest = 1e9f, minStep = 1e9f, maxStep = 0;
  Vec3 previous = o->position();
  for (int i = 0; i < 120; ++i) {
    Step();
    const Vec3 p = o->position();
    closest = std::min(closest, Vec3::Distance(p, {10, 0, 0}));
    const float step = Vec3::Distance(p, previous);
    minStep = std::min(minStep, step);
    maxStep = std::max(maxStep, step);
    previous = p;
  }
  EXPECT_EQ(o->position(), Vec3(10, 10, 0));
  // The path is at least 20 units long over 120 frames, so neighbouring samples lie about 0.17
  // apart. A curve that really passes through the corner point has a sample within 0.3 of it,
  // while one that cuts the corner by more does not.
  EXPECT_LT(closest, 0.3f);
  // Comparing the longest step with the shortest checks for even speed along the curve, bends
  // included.
  EXPECT_LT(maxStep / minStep, 1.05f) << "steps are chords, a little shorter on the bend";
}

TEST_F(TweenTest, JumpLandsOnTheTargetAfterRisingByItsPower) {
  Object* o = Make();
  Tween::Jump(o, {4, 0, 0}, 0.25f, 1, 0.5f).SetEase(Ease::kLinear);
  // The landing point is back at y = 0 and says nothing about the arc, so the height is followed
  // frame by frame.
  float highest = 0;
  for (int i = 0; i < 30; ++i) {
    Step();
    highest = std::max(highest, o->position().y);
  }
  EXPECT_NEAR(highest, 0.25f, 0.01f);
  EXPECT_EQ(o->position(), Vec3(4, 0, 0));
}

TEST_F(TweenTest, PunchScaleSwingsAndSettlesWhereItStarted) {
  Object* o = Make();
  o->SetLocalScale(1.5f);
  Tween::PunchScale(o, {3, 3, 3}, 0.6f, 8, 1);
  // Starting values outside the expected range, so that the first sample replaces both.
  float highest = 0, lowest = 100;
  for (int i = 0; i < 36; ++i) {
    Step();
    highest = std::max(highest, o->localScale().x);
    lowest = std::min(lowest, o->localScale().x);
  }
  EXPECT_GT(highest, 3.0f);
  EXPECT_LT(lowest, 1.5f) << "elasticity 1 swings past the start";
  EXPECT_EQ(o->localScale(), Vec3(1.5f, 1.5f, 1.5f));
}

// ---- sequences ----

TEST_F(TweenTest, SequencePlacesTweensOnOneTimeline) {
  Object* o = Make();
  std::vector<std::string> log;
  Sequence s = Sequence::Make()
                   .Append(Tween::Scale(o, 2, 0.5f).SetEase(Ease::kLinear))
                   .Join(Tween::Move(o, {10, 0, 0}, 0.5f).SetEase(Ease::kLinear))
                   .AppendInterval(0.25f)
                   .AppendCallback([&] { log.push_back("callback at " + std::to_string(o->localScale().x)); })
                   .Append(Tween::Scale(o, 1, 0.5f).SetEase(Ease::kLinear))
                   .OnComplete([&] { log.push_back("done at " + std::to_string(o->localScale().x)); });
  // The joined move shares the first scale's time and adds none: 0.5 + 0.25 + 0.5 = 1.25 s.
  EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
  Step(15);
  EXPECT_NEAR(o->localScale().x, 1.5f, kTol);
  EXPECT_NEAR(o->position().x, 5, kTol);
  Step(21);  // 0.6 s: in the interval
  EXPECT_EQ(o->localScale().x, 2.0f);
  EXPECT_EQ(o->position().x, 10.0f);
  EXPECT_TRUE(log.empty());
  Step(9);  // 0.75 s
  EXPECT_EQ(log, std::vector<std::string>{"callback at 2.000000"});
  Step(15);
  // Frame 60 is 1 s, halfway through the last scale, which runs from 0.75 s to 1.25 s. Had its
  // start been read when the sequence was built, it would go from 1 to 1.
  EXPECT_NEAR(o->localScale().x, 1.5f, kTol) << "the second scale starts from the first one's end";
  Step(15);
  EXPECT_EQ(log, (std::vector<std::string>{"callback at 2.000000", "done at 1.000000"}));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

TEST_F(TweenTest, SequenceInsertAndPrependShiftStarts) {
  Object* a = Make("a");
  Object* b = Make("b");
  Sequence::Make()
      .Append(Tween::Move(a, {10, 0, 0}, 0.5f).SetEase(Ease::kLinear))
      .Insert(0.25f, Tween::Move(b, {10, 0, 0}, 0.5f).SetEase(Ease::kLinear))
      .PrependInterval(0.5f);
  // The prepended interval moves everything already placed by 0.5 s: `a` runs from 0.5 s to 1 s
  // and `b` from 0.75 s to 1.25 s. Frame 29 is just before either starts, and frame 45 finds `a`
  // halfway with `b` about to move.
  Step(29);
  EXPECT_EQ(a->position().x, 0.0f);
  Step(16);
  EXPECT_NEAR(a->position().x, 5, kTol);
  EXPECT_NEAR(b->position().x, 0, kTol);
  Step(30);  // 1.25 s
  EXPECT_EQ(a->position().x, 10.0f);
  EXPECT_NEAR(b->position().x, 10, kTol);
}

TEST_F(TweenTest, SequenceLoops) {
  struct Case {
    LoopType type;
    int framesToMiddle;
    float middle;
    float end;
    // Three yoyo loops go forward, back and forward, so a callback placed at the start runs twice.
    // With restart each of the three loops is a forward one.
    int callbacks;
  } cases[] = {{LoopType::kRestart, 45, 5, 10, 3}, {LoopType::kYoyo, 45, 5, 10, 2}};
  for (const Case& c : cases) {
    Object* o = Make();
    int callbacks = 0, completions = 0;
    Sequence s = Sequence::Make()
                     .AppendCallback([&] { ++callbacks; })
                     .Append(Tween::Move(o, {10, 0, 0}, 0.5f).SetEase(Ease::kLinear))
                     .SetLoops(3, c.type)
                     .OnComplete([&] { ++completions; });
    Step(c.framesToMiddle);  // 0.75 s: a quarter into the second loop
    // The time into the second loop, 0.25 s, is half of its 0.5 s, so restart going up and yoyo
    // coming down both stand at 5.
    EXPECT_NEAR(o->position().x, c.middle, kTol);
    Step(90 - c.framesToMiddle);
    EXPECT_EQ(o->position().x, c.end);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(callbacks, c.callbacks) << "once at the start of each forward loop";
    EXPECT_FALSE(s.IsActive());
  }
}

TEST_F(TweenTest, YoyoSequenceComesBackToItsStartValues) {
  Object* o = Make();
  o->SetLocalScale(1);
  Sequence s = Sequence::Make()
                   .Append(Tween::Scale(o, 1.5f, 0.5f).SetEase(Ease::kLinear))
                   .Append(Tween::Scale(o, 1.0f, 0.5f).SetEase(Ease::kLinear))
                   .Append(Tween::Move(o, {4, 0, 0}, 0.5f).SetEase(Ease::kLinear))
                   .SetLoops(2, LoopType::kYoyo);
  // One way through the three tweens takes 1.5 s, so the turn is at frame 90 and the whole yoyo
  // ends at frame 180.
  Step(90);
  EXPECT_EQ(o->position().x, 4.0f);
  Step(15);  // coming back through the move
  EXPECT_NEAR(o->position().x, 2, kTol);
  Step(30);  // back through the second scale
  // Frame 135 is 0.75 s into the way back: 0.5 s for the whole move, then half of the second
  // scale, between 1 and 1.5.
  EXPECT_NEAR(o->localScale().x, 1.25f, kTol);
  Step(45);
  EXPECT_EQ(o->localScale().x, 1.0f);
  EXPECT_EQ(o->position().x, 0.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, RewindingASequenceRestoresTheFirstStartValue) {
  Object* o = Make();
  Sequence s = Sequence::Make()
                   .Append(Tween::Scale(o, 2.0f, 0.5f))
                   .Append(Tween::Scale(o, 3.0f, 0.5f))
                   .SetAutoKill(false);
  Step(60);
  EXPECT_EQ(o->localScale().x, 3.0f);
  s.Rewind();  // one jump back across both: the earlier tween's start wins
  EXPECT_EQ(o->localScale().x, 1.0f);
  s.Restart();
  Step(45);
  // The second scale is half done at frame 45, and the default out-quad ease puts it at 2 + 0.75.
  EXPECT_NEAR(o->localScale().x, 2.75f, kTol);
}

TEST_F(TweenTest, SequenceOfSequencesAndChildTargetGone) {
  Object* a = Make("a");
  Object* b = Make("b");
  Sequence inner = Sequence::Make().Append(Tween::Move(b, {2, 0, 0}, 0.5f).SetEase(Ease::kLinear));
  Sequence outer = Sequence::Make()
                       .Append(Tween::Move(a, {10, 0, 0}, 0.5f).SetEase(Ease::kLinear))
                       .Append(inner)
                       .SetUnscaled();
  engine.time().SetTimeScale(0);
  // Game time is stopped, so movement from here on shows that the outer sequence's unscaled time
  // also drives the nested one.
  Step(15);
  a->DestroyNow();  // its tween drops out; the sequence plays on
  Step(30);
  // The removed tween's half second stays on the timeline: at frame 45 the inner sequence is only
  // halfway, not finished.
  EXPECT_NEAR(b->position().x, 1, kTol);
  Step(15);
  EXPECT_EQ(b->position().x, 2.0f);
  EXPECT_FALSE(outer.IsActive());
}

TEST_F(TweenTest, KillingASequenceKillsItsTweensAndNestedHandlesAreInert) {
  Object* o = Make();
  Tween child = Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear);
  Sequence s = Sequence::Make().Append(child);
  Step(30);
  child.Kill();  // driven by the sequence: ignored
  child.Pause();
  Step(15);
  // Had the child obeyed Kill or Pause, x would have stayed at the 5 it had after 30 frames.
  EXPECT_NEAR(o->position().x, 7.5f, kTol);
  s.Kill();
  EXPECT_FALSE(child.IsActive());
  Step(15);
  EXPECT_NEAR(o->position().x, 7.5f, kTol);
}

TEST_F(TweenTest, SequenceRefusesTweensThatAlreadyStepped) {
  Object* o = Make();
  Tween running = Tween::Move(o, {10, 0, 0}, 1.0f).SetEase(Ease::kLinear);
  Step(6);
  Sequence s = Sequence::Make().Append(running);
  // The refused tween adds no length to the sequence and keeps its own progress: 6 + 24 frames
  // bring it to 5.
  EXPECT_EQ(s.Duration(), 0.0f);
  Step(24);
  EXPECT_NEAR(o->position().x, 5, kTol) << "still running on its own";
}

// ---- designer component ----

TEST_F(TweenTest, TweenAnimationPlaysOnShowIgnoresTimeScaleAndReplays) {
  Object* o = Make();
  int completions = 0;
  auto* anim = o->AddComponentWith<TweenAnimation>([](TweenAnimation& a) {
    // The factory receives the object it is to animate, so the tween can be built when the
    // component needs it.
    a.factory = [](Object& self) { return Tween::Scale(&self, 2.0f, 0.5f).SetEase(Ease::kLinear); };
    a.ignoreTimeScale = true;
  });
  anim->SetOnComplete([&] { ++completions; });
  engine.time().SetTimeScale(0);
  Step(15);
  EXPECT_NEAR(o->localScale().x, 1.5f, kTol);
  Step(15);
  EXPECT_EQ(o->localScale().x, 2.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(anim->tween().IsActive()) << "kept to be played again";
  anim->Rewind();
  EXPECT_EQ(o->localScale().x, 1.0f);
  o->SetActive(false);
  o->SetActive(true);  // shown again: plays from the start
  // Hiding and showing is enough to play the rewound tween again, and 30 real frames bring the
  // second completion.
  Step(30);
  EXPECT_EQ(completions, 2);
  anim->SetIgnoreTimeScale(false);
  // Goes back to a scale of 1 now on game time, which is stopped, so the next 30 frames leave it
  // there.
  anim->Restart();
  Step(30);
  EXPECT_EQ(o->localScale().x, 1.0f) << "game time is stopped";
  engine.time().SetTimeScale(1);
  Step(15);
  EXPECT_NEAR(o->localScale().x, 1.5f, kTol);
  o->SetActive(false);  // hidden: paused
  Step(30);
  EXPECT_NEAR(o->localScale().x, 1.5f, kTol);
}

TEST_F(TweenTest, TweenAnimationWithoutAutoPlayWaitsForPlay) {
  Object* o = Make();
  auto* anim = o->AddComponentWith<TweenAnimation>([](TweenAnimation& a) {
    a.factory = [](Object& self) { return Tween::LocalMove(&self, {6, 0, 0}, 0.5f).SetEase(Ease::kLinear); };
    // Set in the initialiser, so that it already holds when the component is shown.
    a.autoPlay = false;
  });
  Step(30);
  EXPECT_EQ(o->localPosition().x, 0.0f);
  EXPECT_FALSE(anim->IsPlaying());
  anim->Play();
  Step(15);
  EXPECT_NEAR(o->localPosition().x, 3, kTol);
  anim->Pause();
  Step(15);
  EXPECT_NEAR(o->localPosition().x, 3, kTol);
  o->Destroy();
  // The tween is paused at this point, and removing its object still has to clear it from the
  // active count.
  Step();
  EXPECT_EQ(engine.tweens().activeCount(), 0u);
}

}  // namespace
}  // namespace engine
