/*
 * Turns one clock reading per frame into the scaled and unscaled deltas and the running totals
 * that the rest of the engine reads.
 */
#include "platform/engine/timing/time.h"

#include <algorithm>

namespace engine {

double RealClock::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Time::BeginFrame(double clockSeconds) {
  double raw = started_ && !skipNextDelta_ ? clockSeconds - lastClock_ : 0.0;
  // A clock that steps back gives a zero delta, so time never runs backward.
  raw = std::max(raw, 0.0);
  started_ = true;
  skipNextDelta_ = false;
  lastClock_ = clockSeconds;
  realtime_ = clockSeconds;
  unscaledDeltaTime_ = static_cast<float>(raw);
  unscaledTime_ += raw;
  // Capped before scaling: a 2 s stall at scale 0.5 adds 1/6 s of game time but 2 s of unscaled
  // time.
  deltaTime_ = std::min(static_cast<float>(raw), kMaxDelta) * timeScale_;
  time_ += deltaTime_;
  ++frameCount_;
}

}  // namespace engine
