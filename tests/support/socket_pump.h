#pragma once

#include <chrono>
#include <functional>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/timing/scheduler.h"

namespace test_support {

// Steps frames until `done` holds, waiting between frames for a worker to
// post (the scheduler's activity signal), never on a sleep; false when
// `seconds` of real time pass first. Timers still need the clock moved
// (Advance): nothing posts while only a timer is due.
inline bool PumpUntil(engine::HeadlessApp& app, const std::function<bool()>& done, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                std::chrono::duration<double>(seconds));
  for (;;) {
    const uint64_t seen = app.engine().scheduler().activity();
    app.Step();
    if (done()) return true;
    if (!app.engine().scheduler().AwaitActivity(seen, deadline)) {
      app.Step();
      return done();
    }
  }
}

}  // namespace test_support
