#pragma once

#include <chrono>
#include <thread>

#include "platform/engine/headless_app.h"

namespace device::testing {

// Steps frames until `done` holds, letting other threads (a socket, a task
// thread) work in between. False once a generous bound of real time has
// passed: a bound for a hung test, never a measure of speed.
template <typename Pred>
bool PumpUntil(engine::HeadlessApp& app, Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    app.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace device::testing
