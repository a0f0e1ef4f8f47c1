/*
 * Implements a real clock and a manually driven one, both with interruptible sleeps built on a
 * mutex and a condition variable. The interrupted flag stays set until Resume, so a sleep begun
 * after Interrupt also returns at once. In the manual clock, sleepers record their deadlines, and
 * Advance, Interrupt and WaitForSleepers meet on one condition variable.
 */
#include "services/publisher_sdk/threads/sdk_clock.h"

namespace publisher_sdk {

int64_t SystemSdkClock::NowMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t SystemSdkClock::SteadyMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemSdkClock::Sleep(int64_t millis) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before the first wait, which catches an earlier Interrupt, and again
  // on each wake-up, so a spurious one does not end the sleep.
  wake_.wait_for(lock, std::chrono::milliseconds(millis), [this] { return interrupted_; });
}

void SystemSdkClock::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

void SystemSdkClock::Resume() {
  std::lock_guard lock(mutex_);
  interrupted_ = false;
}

ManualSdkClock::ManualSdkClock(int64_t startMillis) : now_(startMillis) {}

int64_t ManualSdkClock::NowMillis() const {
  std::lock_guard lock(mutex_);
  return now_ + wallOffset_;
}

int64_t ManualSdkClock::SteadyMillis() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualSdkClock::SetDeviceTime(int64_t unixMillis) {
  std::lock_guard lock(mutex_);
  // Kept as an offset so that steady time does not jump. With now_ at 1000, setting 5000 stores
  // 4000; after Advance(10), NowMillis gives 5010 and SteadyMillis 1010.
  wallOffset_ = unixMillis - now_;
}

void ManualSdkClock::Sleep(int64_t millis) {
  std::unique_lock lock(mutex_);
  if (interrupted_) return;
  const int64_t deadline = now_ + millis;
  // A multiset, since several threads may share a deadline; erasing by iterator later removes just
  // this thread's entry. The notify that follows lets WaitForSleepers count again.
  const auto entry = deadlines_.insert(deadline);
  changed_.notify_all();
  changed_.wait(lock, [&] { return interrupted_ || now_ >= deadline; });
  deadlines_.erase(entry);
  changed_.notify_all();
}

void ManualSdkClock::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  changed_.notify_all();
}

void ManualSdkClock::Resume() {
  std::lock_guard lock(mutex_);
  interrupted_ = false;
}

void ManualSdkClock::Advance(int64_t millis) {
  {
    std::lock_guard lock(mutex_);
    now_ += millis;
  }
  changed_.notify_all();
}

size_t ManualSdkClock::SleepersLocked() const {
  // Those whose sleep is over count as awake, even before they run again.
  size_t count = 0;
  for (int64_t deadline : deadlines_) {
    if (deadline > now_) ++count;
  }
  // After Interrupt the deadlines stay in the set until their threads run again, yet nobody is
  // really asleep, so the answer is 0.
  return interrupted_ ? 0 : count;
}

bool ManualSdkClock::WaitForSleepers(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return SleepersLocked() == count; });
}

size_t ManualSdkClock::sleepers() const {
  std::lock_guard lock(mutex_);
  return SleepersLocked();
}

}  // namespace publisher_sdk
