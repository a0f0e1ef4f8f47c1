#pragma once

#include <functional>
#include <memory>

#include "platform/engine/core/engine.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/timing/scheduler.h"

namespace engine {

// Forwards the values of `source` to `onValue` until no value has come for
// `seconds` (counted from the subscription, then from each value); then calls
// `onTimeout` once and stops listening. Disposing the result stops both.
template <typename T>
[[nodiscard]] Subscription Timeout(Subject<T>& source, Scheduler& scheduler, double seconds, TimeKind kind,
                                   std::function<void(const T&)> onValue, std::function<void()> onTimeout) {
  struct State {
    Subscription upstream;
    TimerHandle timer;
    bool over = false;
  };
  auto state = std::make_shared<State>();
  std::weak_ptr<State> weak = state;
  auto arm = [weak, &scheduler, seconds, kind, onTimeout = std::move(onTimeout)]() mutable {
    auto s = weak.lock();
    if (!s) return;
    s->timer.Cancel();
    s->timer = scheduler.After(
        seconds,
        [weak, onTimeout] {
          auto st = weak.lock();
          if (!st || st->over) return;
          st->over = true;
          st->upstream.Dispose();
          if (onTimeout) onTimeout();
        },
        kind);
  };
  state->upstream = source.Subscribe([weak, arm, onValue = std::move(onValue)](const T& value) mutable {
    auto s = weak.lock();
    if (!s || s->over) return;
    if (onValue) onValue(value);
    arm();
  });
  arm();
  return Subscription([state] {
    state->over = true;
    state->timer.Cancel();
    state->upstream.Dispose();
  });
}

// Forwards at most one value of `source` per frame: the first of each frame.
template <typename T>
[[nodiscard]] Subscription OncePerFrame(Subject<T>& source, Engine& engine, std::function<void(const T&)> onValue) {
  auto lastFrame = std::make_shared<int64_t>(-1);
  return source.Subscribe([&engine, lastFrame, onValue = std::move(onValue)](const T& value) {
    const int64_t frame = engine.time().frameCount();
    if (frame == *lastFrame) return;
    *lastFrame = frame;
    onValue(value);
  });
}

}  // namespace engine
