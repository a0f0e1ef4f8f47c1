#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "services/publisher_sdk/store/data_save_load.h"

namespace publisher_sdk {

// The store file's one writer: a thread of its own (not a pool worker),
// started with the first snapshot or request, that writes the newest state
// handed to it. Submit hands it a snapshot taken by the caller; Request asks
// it to take one itself when it gets to it (through `take`), so the caller
// never waits for a copy or the disk. What arrives while it writes replaces
// what was pending (a request's snapshot is the newest of all), so a burst
// ends in one more write. Any thread; WaitIdle blocks until what was handed
// over is written; the destructor writes what is pending, then joins the
// thread.
class StoreWriter {
 public:
  using Take = std::function<StoreMap()>;
  using Write = std::function<void(const StoreMap&)>;

  StoreWriter(Take take, Write write) : take_(std::move(take)), write_(std::move(write)) {}
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void Submit(StoreMap snapshot);
  void Request();
  void WaitIdle();
  // Nothing pending and nothing being written.
  bool idle() const;

 private:
  void Run();

  Take take_;
  Write write_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<StoreMap> pending_;
  bool requested_ = false;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace publisher_sdk
