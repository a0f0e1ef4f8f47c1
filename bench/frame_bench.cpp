// The cost of one engine frame per object: each object has a component whose
// OnFrame does a little work and a running tween. Target: at most 150 ns per
// object per frame at 2,000 objects (release build, one core).

#include <benchmark/benchmark.h>

#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/engine/timing/tween.h"

namespace {

using namespace engine;

class Spinner : public Component {
 public:
  float turns = 0;

 protected:
  void OnFrame() override { turns += time().deltaTime(); }
};

enum class TweenKind { kNone, kMove, kMixed };

struct World {
  explicit World(int objects, bool components, TweenKind tweens) : engine(Config(&clock)) {
    for (int i = 0; i < objects; ++i) {
      Object* o = engine.CreateObject("o");
      if (components) o->AddComponent<Spinner>();
      const float f = static_cast<float>(i);
      switch (tweens) {
        case TweenKind::kNone:
          break;
        case TweenKind::kMove:
          Tween::Move(o, {f, 100, 0}, 1.0f + f * 0.001f).SetLoops(-1, LoopType::kYoyo);
          break;
        case TweenKind::kMixed:
          // What screens run: scale pulses, rotations, colour through To<T>, small sequences.
          switch (i % 4) {
            case 0:
              Tween::Scale(o, 1.2f, 0.5f).SetEase(Ease::kInOutSine).SetLoops(-1, LoopType::kYoyo);
              break;
            case 1:
              Tween::LocalRotate(o, 180, 0.15f, RotateMode::kFastBeyond360)
                  .SetRelative()
                  .SetEase(Ease::kLinear)
                  .SetLoops(-1, LoopType::kIncremental);
              break;
            case 2:
              Tween::To(
                  o, [o] { return Color(o->localPosition().x, 0, 0, 1); },
                  [o](Color c) { o->transform().localPosition.x = c.r; }, Color(1, 0, 0, 0), 0.5f)
                  .SetLoops(-1, LoopType::kYoyo)
                  .SetUnscaled();
              break;
            default:
              Sequence::Make()
                  .Append(Tween::Scale(o, 1.5f, 0.5f).SetEase(Ease::kOutBack))
                  .Append(Tween::Scale(o, 1.0f, 0.5f))
                  .SetLoops(-1, LoopType::kRestart);
              break;
          }
          break;
      }
    }
    Step();  // components start
  }

  static EngineConfig Config(ManualClock* clock) {
    EngineConfig config;
    config.clock = clock;
    return config;
  }

  void Step() {
    clock.Tick();
    engine.Frame();
  }

  ManualClock clock{60};
  Engine engine;
};

void Report(benchmark::State& state, int objects) {
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(objects),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void RunFrames(benchmark::State& state, bool components, TweenKind tweens) {
  const int objects = static_cast<int>(state.range(0));
  World world(objects, components, tweens);
  for (auto _ : state) world.Step();
  Report(state, objects);
}

// The target case.
void BM_FrameComponentAndTween(benchmark::State& state) { RunFrames(state, true, TweenKind::kMove); }
BENCHMARK(BM_FrameComponentAndTween)->Arg(2000)->Arg(10000);

// The two halves apart, to see which one costs.
void BM_FrameComponentsOnly(benchmark::State& state) { RunFrames(state, true, TweenKind::kNone); }
BENCHMARK(BM_FrameComponentsOnly)->Arg(2000);

void BM_FrameTweensOnly(benchmark::State& state) { RunFrames(state, false, TweenKind::kMove); }
BENCHMARK(BM_FrameTweensOnly)->Arg(2000);

void BM_FrameComponentAndMixedTweens(benchmark::State& state) { RunFrames(state, true, TweenKind::kMixed); }
BENCHMARK(BM_FrameComponentAndMixedTweens)->Arg(2000);

// Press feedback and toasts make and kill tweens all the time: one made, run
// to its end and freed per object over a few frames.
void BM_TweenChurn(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world(objects, false, TweenKind::kNone);
  std::vector<Object*> all;
  for (Object* o : world.engine.roots()) all.push_back(o);
  for (auto _ : state) {
    for (Object* o : all) Tween::Scale(o, 1.1f, 0.05f);
    for (int i = 0; i < 4; ++i) world.Step();
  }
  Report(state, objects);
}
BENCHMARK(BM_TweenChurn)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
