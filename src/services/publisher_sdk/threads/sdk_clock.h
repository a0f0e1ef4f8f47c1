#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace publisher_sdk {

// Where the SDK's workers read the time and sleep. Sleeps end early once
// Interrupt is called, and every later sleep returns at once until Resume:
// the app's quit must wake a sleeper even if it was about to fall asleep.
// Any thread.
class SdkClock {
 public:
  virtual ~SdkClock() = default;
  // Unix time in milliseconds: the device's clock, which its owner may set.
  virtual int64_t NowMillis() const = 0;
  // A clock that only moves forward, for durations.
  virtual int64_t SteadyMillis() const = 0;
  virtual void Sleep(int64_t millis) = 0;
  virtual void Interrupt() = 0;
  virtual void Resume() = 0;
};

// The system's clock and real sleeps.
class SystemSdkClock final : public SdkClock {
 public:
  int64_t NowMillis() const override;
  int64_t SteadyMillis() const override;
  void Sleep(int64_t millis) override;
  void Interrupt() override;
  void Resume() override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};

// A clock that moves only when told, for tests: a sleeper wakes once Advance
// has carried the time to the end of its sleep. WaitForSleepers is the idle
// signal: it returns once exactly `count` threads sleep and are not yet due.
// SetDeviceTime moves the device's clock alone, as a player who sets it.
class ManualSdkClock final : public SdkClock {
 public:
  explicit ManualSdkClock(int64_t startMillis = 1'700'000'000'000);

  int64_t NowMillis() const override;
  int64_t SteadyMillis() const override;
  void SetDeviceTime(int64_t unixMillis);
  void Sleep(int64_t millis) override;
  void Interrupt() override;
  void Resume() override;

  void Advance(int64_t millis);
  // False when `timeout` of real time passes first.
  bool WaitForSleepers(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  size_t sleepers() const;

 private:
  size_t SleepersLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int64_t now_;
  int64_t wallOffset_ = 0;
  bool interrupted_ = false;
  std::multiset<int64_t> deadlines_;
};

}  // namespace publisher_sdk
