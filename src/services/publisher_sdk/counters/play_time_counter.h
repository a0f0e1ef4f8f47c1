#pragma once

#include <cstdint>
#include <mutex>

#include "services/publisher_sdk/core/vantrel_main.h"

namespace publisher_sdk {

class VantrelSdk;

// The player's foreground time in a run, kept under "USER_TOTAL_TIME" at
// every stop and reported once, as a session message of the game mode
// "USER_TOTAL_TIME", by the next run (through the held-back log calls, so it
// goes out with a complete header). Durations come from a clock that only
// moves forward: setting the device's clock changes nothing. One per SDK.
class PlayTimeCounter {
 public:
  static constexpr const char* TotalTimeKey = "USER_TOTAL_TIME";
  static constexpr const char* kClassTag = "PlayTimeCounter";
  static constexpr int64_t kShortestReported = 5;  // seconds

  explicit PlayTimeCounter(VantrelSdk& sdk) : sdk_(sdk) {}

  // The start-up step (worker): starts counting, holds back the report of
  // the last run's time and registers the stop and continue steps.
  void Init();
  // The stop step (main thread): adds the time since the start or the last
  // continue, and stores the run's total.
  void SaveTotalTime();

  // Foreground seconds of this run up to its last stop.
  int64_t CurrentSessionTimeSec() const;

 private:
  void Continue();
  // Once the report is queued, the stored total it came from is spent,
  // unless this run stored its own meanwhile.
  void ForgetReported();

  VantrelSdk& sdk_;
  mutable std::mutex mutex_;
  int64_t startMillis_ = 0;
  int64_t currentMillis_ = 0;
  bool savedThisRun_ = false;
};

// Start-up module of priority 60 (worker).
class PlayTimeCounterModule final : public IVantrelInit {
 public:
  explicit PlayTimeCounterModule(VantrelSdk& sdk) : sdk_(sdk) {}
  void Init() override;
  int GetPriority() override { return 60; }
  bool InitInMainThread() override { return false; }

 private:
  VantrelSdk& sdk_;
};

}  // namespace publisher_sdk
