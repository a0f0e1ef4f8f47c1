#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace publisher_sdk {

// Raised whenever the SDK's state moves on (an action queued for the main
// thread, an action done, a worker started or ended, the start-up complete,
// the store file written), so that a waiter can test its condition again
// instead of sleeping. Any thread.
class ChangeSignal {
 public:
  void Notify() {
    {
      std::lock_guard lock(mutex_);
      ++generation_;
    }
    changed_.notify_all();
  }

  // Waits until `condition` holds; false when `timeout` passes first. The
  // condition is tested without the signal's lock, so it may take others.
  template <typename Pred>
  bool WaitFor(Pred condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      uint64_t seen;
      {
        std::lock_guard lock(mutex_);
        seen = generation_;
      }
      if (condition()) return true;
      std::unique_lock lock(mutex_);
      if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) {
        lock.unlock();
        return condition();
      }
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t generation_ = 0;
};

}  // namespace publisher_sdk
