#pragma once

#include <atomic>

#include "services/publisher_sdk/core/vantrel_main.h"
#include "services/publisher_sdk/core/vantrel_time_utils.h"
#include "services/publisher_sdk/dwh/dwh_log.h"

namespace publisher_sdk {

// Days since the device's first run, and one retention message on the first
// run of each local calendar day (day 0 on the very first run), sent once
// the SDK's start-up has completed. One per SDK.
class RetentionCounter : public InternalLogManager {
 public:
  static constexpr const char* LatestLoginDateKey = "LATEST_DATE";

  using InternalLogManager::InternalLogManager;

  // The start-up step (worker): compares today with "LATEST_DATE".
  void Init();

  // Whole local days from the first run's day to today (0 until Init).
  int Retention() const { return retention_.load(std::memory_order_acquire); }
  // This run is the first of its local day.
  bool RetentionChanged() const { return retentionChanged_.load(std::memory_order_acquire); }
  // The local day of the first run.
  VantrelDate FirstLoginDate() const;

 private:
  void StartReport();
  void Report();

  std::atomic<int> retention_{0};
  std::atomic<bool> retentionChanged_{false};
};

// Start-up module of priority 60 (worker).
class RetentionCounterModule final : public IVantrelInit {
 public:
  explicit RetentionCounterModule(VantrelSdk& sdk) : sdk_(sdk) {}
  void Init() override;
  int GetPriority() override { return 60; }
  bool InitInMainThread() override { return false; }

 private:
  VantrelSdk& sdk_;
};

}  // namespace publisher_sdk
