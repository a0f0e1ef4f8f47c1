#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/publisher_sdk/threads/limit_queue.h"

namespace publisher_sdk {

class VantrelLogUtils;
class VantrelSdk;

// The SDK's worker pool: at most two plain threads share one queue of
// actions that run once, once after a delay, or at a fixed interval for the
// rest of the run. Workers poll the queue, sleeping a second on the SDK's
// clock when nothing was due; an idle second worker ends after five seconds,
// the last one only when the app quits. Work for the main thread goes
// through the host's queue, one action per frame. Any thread.
class VantrelThreadUtils {
 public:
  using Action = std::function<void()>;

  static constexpr int MaxPoolSize = 2;
  static constexpr int MinPoolSize = 1;
  static constexpr int64_t KeepAliveTime = 5000;  // milliseconds
  static constexpr int kIdleSleepMillis = 1000;

  // A queued action. Its exception, when it threw, is in place before
  // IsDone turns true.
  class ActionWarp : public std::enable_shared_from_this<ActionWarp> {
   public:
    explicit ActionWarp(Action action) : action_(std::move(action)) {}
    virtual ~ActionWarp() = default;
    ActionWarp(const ActionWarp&) = delete;
    ActionWarp& operator=(const ActionWarp&) = delete;

    // Runs the action; a throw is kept (and logged as a warning).
    void Invoke(const VantrelLogUtils& log);
    virtual bool CanInvoke(int64_t nowMillis) const = 0;
    virtual void OnFinish(VantrelThreadUtils& pool, int64_t nowMillis);

    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    std::exception_ptr Exception() const;
    // Blocks until IsDone, or `timeout` passes (false).
    bool WaitDone(std::chrono::milliseconds timeout) const;

   private:
    Action action_;
    mutable std::mutex mutex_;
    mutable std::condition_variable doneChanged_;
    std::exception_ptr exception_;
    std::atomic<bool> done_{false};
  };

  class OneTimeAction final : public ActionWarp {
   public:
    using ActionWarp::ActionWarp;
    bool CanInvoke(int64_t) const override { return true; }
  };

  // Due once more than DelayTime has passed since its creation.
  class DelayAction final : public ActionWarp {
   public:
    DelayAction(Action action, int64_t createTime, std::chrono::milliseconds delay)
        : ActionWarp(std::move(action)), CreateTime(createTime), DelayTime(delay) {}
    bool CanInvoke(int64_t nowMillis) const override { return CreateTime + DelayTime.count() < nowMillis; }

    const int64_t CreateTime;
    const std::chrono::milliseconds DelayTime;
  };

  // Due once more than its interval has passed since its last run (at once
  // when new); queued again after every run.
  class ScheduleAction final : public ActionWarp {
   public:
    ScheduleAction(Action action, std::chrono::milliseconds interval)
        : ActionWarp(std::move(action)), interval_(interval.count()) {}
    bool CanInvoke(int64_t nowMillis) const override { return LastInvokeMillis() + interval() < nowMillis; }
    void OnFinish(VantrelThreadUtils& pool, int64_t nowMillis) override;

    int64_t interval() const { return interval_.load(); }
    void SetInterval(std::chrono::milliseconds interval) { interval_.store(interval.count()); }
    int64_t LastInvokeMillis() const { return lastInvokeMillis_.load(); }

   private:
    std::atomic<int64_t> interval_;
    std::atomic<int64_t> lastInvokeMillis_{0};
  };

  explicit VantrelThreadUtils(VantrelSdk& sdk);
  ~VantrelThreadUtils();
  VantrelThreadUtils(const VantrelThreadUtils&) = delete;
  VantrelThreadUtils& operator=(const VantrelThreadUtils&) = delete;

  std::shared_ptr<OneTimeAction> Execute(Action action);
  std::shared_ptr<DelayAction> Execute(Action action, std::chrono::milliseconds delay);
  // Hands the action to the main thread (the host's queue); IsDone tells
  // when it has run there.
  std::shared_ptr<OneTimeAction> MainThread(Action action);
  // Waits on a worker until the delay is over, then hands the action to the
  // main thread; IsDone turns true once handed over.
  std::shared_ptr<DelayAction> MainThread(Action action, std::chrono::milliseconds delay);
  // Runs `action` every `interval`. Actions are told apart by `key`: a key
  // already scheduled only takes the new interval (counted from its last
  // run). Null (and the warning "Schedule fail") on a failure.
  std::shared_ptr<ScheduleAction> Schedule(const std::string& key, Action action, std::chrono::milliseconds interval);

  // Workers registered now, and the most there ever were at once.
  int poolSize() const;
  int peakPoolSize() const;
  int queuedCount() const { return ActionQueue.Count(); }

  // Joins every worker; call once the app no longer runs (the workers leave
  // their loop then). Main thread.
  void JoinWorkers();

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  friend class ScheduleAction;

  void Queue(std::shared_ptr<ActionWarp> action);
  void Requeue(std::shared_ptr<ActionWarp> action) { ActionQueue.Enqueue(std::move(action)); }
  void CreateThreadIfNeed();
  void WorkerLoop(Worker* self);
  // One pass over what is queued now; true when some action ran.
  bool RunPass();
  void ReapFinishedLocked();

  VantrelSdk& sdk_;
  LimitQueue<std::shared_ptr<ActionWarp>> ActionQueue{INT_MAX};

  std::mutex scheduleMutex_;
  std::map<std::string, std::shared_ptr<ScheduleAction>> ScheduleMap;

  // The pool: every test or change of its size holds this lock.
  mutable std::mutex ThreadPool;
  std::list<Worker> workers_;
  int registered_ = 0;
  int peak_ = 0;
  bool joining_ = false;
};

}  // namespace publisher_sdk
