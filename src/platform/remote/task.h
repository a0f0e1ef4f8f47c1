#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/timing/scheduler.h"


namespace remote {

// Where the continuations of a service's tasks run: its task thread (one
// worker, off the main thread) or the main thread (posted through the
// engine's scheduler). Made and shut down by the service on the main thread;
// tasks keep only a weak reference, so once the service is gone nothing more
// runs and continuations are dropped.
class TaskContext {
 public:
  explicit TaskContext(engine::Scheduler& scheduler);
  ~TaskContext();
  TaskContext(const TaskContext&) = delete;
  TaskContext& operator=(const TaskContext&) = delete;

  // Any thread.
  void RunOnWorker(std::function<void()> work);
  void RunOnMainThread(std::function<void()> work);

  // Drops what waits for the worker and joins it (a continuation that is
  // running finishes first). Main thread; the service calls it before it
  // lets go of the context. Work handed over later is dropped.
  void Shutdown();

  bool onWorkerThread() const { return std::this_thread::get_id() == worker_.get_id(); }

 private:
  void Run();

  engine::Scheduler& scheduler_;
  std::mutex mutex_;
  std::condition_variable wake_;
  struct Job {
    std::function<void()> work;
    // Held until the job has run (or is dropped): the scheduler's idle signal.
    engine::Scheduler::WorkToken token;
  };
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread worker_;
  // Posted main-thread work checks this before it runs.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

enum class TaskStatus { kRunning, kCompleted, kFaulted, kCancelled };

// The value of a task that only tells that it ended.
using Done = std::monostate;

template <typename T>
class TaskSource;

// The outcome of a service call that ends later: completed with a value,
// faulted with an error message, or cancelled. Copies share one outcome. All
// of it may be used from any thread.
template <typename T>
class Task {
 public:
  // A task that never ends (no service behind it).
  Task() : state_(std::make_shared<State>()) {}

  TaskStatus status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  bool isDone() const { return status() != TaskStatus::kRunning; }
  bool isCompletedSuccessfully() const { return status() == TaskStatus::kCompleted; }
  bool isFaulted() const { return status() == TaskStatus::kFaulted; }
  bool isCancelled() const { return status() == TaskStatus::kCancelled; }

  // The value of a completed task; a default value otherwise.
  T result() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }
  // Why a faulted task failed.
  std::string error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

  // Runs `next` on the service's task thread, off the main thread, once the
  // task has ended (soon, if it already has).
  void ContinueWith(std::function<void(const Task&)> next) const { Attach(false, std::move(next)); }
  // Runs `next` on the main thread, at the start of a frame after the task ended.
  void ContinueOnMainThread(std::function<void(const Task&)> next) const { Attach(true, std::move(next)); }

 private:
  friend class TaskSource<T>;

  struct Waiting {
    bool onMainThread;
    std::function<void(const Task&)> next;
  };
  struct State {
    std::mutex mutex;
    TaskStatus status = TaskStatus::kRunning;
    T value{};
    std::string error;
    std::vector<Waiting> waiting;
    std::weak_ptr<TaskContext> context;
  };

  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void Attach(bool onMainThread, std::function<void(const Task&)> next) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status == TaskStatus::kRunning) {
        state_->waiting.push_back({onMainThread, std::move(next)});
        return;
      }
    }
    Dispatch(state_, {onMainThread, std::move(next)});
  }

  static void Dispatch(const std::shared_ptr<State>& state, Waiting waiting) {
    auto context = state->context.lock();
    if (!context) return;
    auto run = [state, next = std::move(waiting.next)] { next(Task(state)); };
    if (waiting.onMainThread) {
      context->RunOnMainThread(std::move(run));
    } else {
      context->RunOnWorker(std::move(run));
    }
  }

  std::shared_ptr<State> state_;
};

// The producing side of a task: the service ends it once.
template <typename T>
class TaskSource {
 public:
  explicit TaskSource(std::weak_ptr<TaskContext> context) : state_(std::make_shared<State>()) {
    state_->context = std::move(context);
  }

  Task<T> task() const { return Task<T>(state_); }

  // Each ends the task unless it has already ended; true when this one did.
  bool SetResult(T value) {
    return End(TaskStatus::kCompleted, [&](State& s) { s.value = std::move(value); });
  }
  bool SetError(std::string error) {
    return End(TaskStatus::kFaulted, [&](State& s) { s.error = std::move(error); });
  }
  bool SetCancelled() {
    return End(TaskStatus::kCancelled, [](State&) {});
  }

 private:
  using State = typename Task<T>::State;
  using Waiting = typename Task<T>::Waiting;

  template <typename Fill>
  bool End(TaskStatus status, Fill fill) {
    std::vector<Waiting> waiting;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status != TaskStatus::kRunning) return false;
      fill(*state_);
      state_->status = status;
      waiting.swap(state_->waiting);
    }
    for (Waiting& w : waiting) Task<T>::Dispatch(state_, std::move(w));
    return true;
  }

  std::shared_ptr<State> state_;
};

}  // namespace remote
