#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace publisher_sdk {

// A first-in-first-out queue with a size limit, for any number of threads.
// Enqueue drops the oldest item first when the queue already holds more
// than `maxSize` items, so it holds at most maxSize + 1.
template <typename T>
class LimitQueue {
 public:
  explicit LimitQueue(int maxSize) : maxSize_(maxSize < 0 ? 0 : static_cast<size_t>(maxSize)) {}

  void Enqueue(T item) {
    std::lock_guard lock(mutex_);
    if (items_.size() > maxSize_) items_.pop_front();
    items_.push_back(std::move(item));
  }

  // Drops the oldest once when over the limit, then appends every item with
  // no further limit.
  void EnqueueAll(std::vector<T> items) {
    std::lock_guard lock(mutex_);
    if (items_.size() > maxSize_) items_.pop_front();
    for (T& item : items) items_.push_back(std::move(item));
  }

  std::optional<T> Dequeue() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }

  // A copy of the items in queue order.
  std::vector<T> ToListInstance() const {
    std::lock_guard lock(mutex_);
    return std::vector<T>(items_.begin(), items_.end());
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
  }
  bool IsEmpty() const { return Count() == 0; }
  int maxSize() const { return static_cast<int>(maxSize_); }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
  size_t maxSize_;
};

}  // namespace publisher_sdk
