#pragma once

#include <chrono>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/timing/scheduler.h"

namespace device::testing {

// A bound of real time for a wait on worker threads: it catches a hung
// test, it never measures speed.
inline constexpr std::chrono::seconds kWorkerTimeout{30};

// Steps frames until `done` holds, in step with the worker threads: while a
// worker has work under way and has posted nothing, it waits (without
// sleeping or stepping) for the worker to post, to progress or to finish.
// So a reply arrives in the first frame after it is posted, and game time
// moves only while no worker is busy. False once the timeout has passed.
template <typename Pred>
[[nodiscard]] bool PumpUntil(engine::HeadlessApp& app, Pred done,
                             std::chrono::steady_clock::duration timeout = kWorkerTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  engine::Scheduler& scheduler = app.engine().scheduler();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    const uint64_t seen = scheduler.activity();
    if (scheduler.workInFlight() > 0 && !scheduler.hasPosted()) {
      if (!scheduler.AwaitActivity(seen, deadline)) return false;
      continue;
    }
    app.Step();
  }
  return true;
}

// Waits for every worker to end its work under way and runs frames until
// nothing posted is left, so every reply due by now has arrived: what a test
// checks afterwards can no longer change behind it. False at the timeout.
[[nodiscard]] inline bool Settle(engine::HeadlessApp& app,
                                 std::chrono::steady_clock::duration timeout = kWorkerTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  engine::Scheduler& scheduler = app.engine().scheduler();
  for (;;) {
    if (!scheduler.AwaitIdle(deadline)) return false;
    if (!scheduler.hasPosted()) return true;
    app.Step();
  }
}

}  // namespace device::testing
