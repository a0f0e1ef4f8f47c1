/*
 * Passes store snapshots from callers to one lazily started thread, which writes them with no lock
 * held. Callers set pending_ or requested_ under the mutex and signal; Run clears both before it
 * writes, so whatever arrives during a write causes another pass. WaitIdle and the destructor rely
 * on the same flags.
 */
#include "services/publisher_sdk/store/store_writer.h"

namespace publisher_sdk {

StoreWriter::~StoreWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StoreWriter::Submit(StoreMap snapshot) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_ = std::move(snapshot);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void StoreWriter::Request() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    requested_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void StoreWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || requested_ || stopping_; });
    if (!pending_ && !requested_) return;  // stopping, with everything written
    const bool take = requested_;
    std::optional<StoreMap> snapshot = std::move(pending_);
    // A moved-from optional still holds a value, so without this reset the loop would write again
    // and again.
    pending_.reset();
    requested_ = false;
    writing_ = true;
    lock.unlock();
    // Called without mutex_, so a take_ that itself calls Request does not deadlock.
    if (take) snapshot = take_();
    write_(*snapshot);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

void StoreWriter::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !requested_ && !writing_; });
}

bool StoreWriter::idle() const {
  std::lock_guard lock(mutex_);
  return !pending_ && !requested_ && !writing_;
}

}  // namespace publisher_sdk
