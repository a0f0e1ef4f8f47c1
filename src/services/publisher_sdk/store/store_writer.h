#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "services/publisher_sdk/store/data_save_load.h"

namespace publisher_sdk {

// The store file's one writer: a thread of its own (not a pool worker),
// started with the first snapshot, that writes the newest snapshot handed
// to it. Snapshots that arrive while it writes replace each other, so a
// burst of stops ends in one more write of the last one. Submit from any
// thread; WaitIdle blocks until what was submitted is written; the
// destructor writes what is pending, then joins the thread.
class StoreWriter {
 public:
  using Write = std::function<void(const StoreMap&)>;

  explicit StoreWriter(Write write) : write_(std::move(write)) {}
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void Submit(StoreMap snapshot);
  void WaitIdle();
  // Nothing pending and nothing being written.
  bool idle() const;

 private:
  void Run();

  Write write_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<StoreMap> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace publisher_sdk
