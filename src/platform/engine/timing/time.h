#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Monotonic seconds since some start. The window reads the real clock; the
// headless runner and tests step a manual clock by a fixed amount.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Seconds() const = 0;
};

class RealClock final : public Clock {
 public:
  double Seconds() const override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Counts whole ticks so that a run of N steps is exactly N * step, with no
// accumulated rounding (a 0.9 s wait at 1/60 s is exactly 54 frames).
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int ticksPerSecond = 60) : ticksPerSecond_(ticksPerSecond) {}
  double Seconds() const override { return static_cast<double>(ticks_) / ticksPerSecond_; }
  void Tick(int64_t ticks = 1) { ticks_ += ticks; }
  int ticksPerSecond() const { return ticksPerSecond_; }

 private:
  int ticksPerSecond_;
  int64_t ticks_ = 0;
};

// The frame's view of time. Game time follows the time scale; unscaled time
// does not. Read it, never the system clock, from game code.
class Time {
 public:
  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int64_t frameCount() const { return frameCount_; }
  // Seconds since the engine started, read at the start of this frame.
  double realtimeSinceStartup() const { return realtime_; }

  // The longest game-time step of one frame: a stall (a debugger, a slow disk)
  // must not teleport the game forward.
  static constexpr float kMaxDelta = 1.0f / 3.0f;

  // The clock's reading when the engine starts; the first frame's delta is
  // measured from it.
  void Start(double clockSeconds) {
    lastClock_ = clockSeconds;
    started_ = true;
  }
  // Called once per frame by the engine with the clock's reading.
  void BeginFrame(double clockSeconds);
  // The next frame reports a zero delta (after a pause or a long load).
  void SkipNextDelta() { skipNextDelta_ = true; }

 private:
  double time_ = 0;
  float deltaTime_ = 0;
  double unscaledTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  int64_t frameCount_ = 0;
  double realtime_ = 0;
  double lastClock_ = 0;
  bool started_ = false;
  bool skipNextDelta_ = false;
};

}  // namespace engine
