#include "platform/remote/task.h"

#include "platform/engine/timing/scheduler.h"

namespace remote {

TaskContext::TaskContext(engine::Scheduler& scheduler) : scheduler_(scheduler) {
  worker_ = std::thread([this] { Run(); });
}

TaskContext::~TaskContext() {
  if (worker_.joinable() && onWorkerThread()) {
    // Only when an owner forgot Shutdown and the last reference went on the worker.
    worker_.detach();
    return;
  }
  Shutdown();
}

void TaskContext::RunOnWorker(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back({std::move(work), scheduler_.BeginWork()});
  }
  wake_.notify_one();
}

void TaskContext::RunOnMainThread(std::function<void()> work) {
  std::weak_ptr<const bool> alive;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    alive = alive_;
  }
  // The worker is joined before the scheduler can go, so posting is safe here.
  scheduler_.Post([alive, work = std::move(work)] {
    if (alive.lock()) work();
  });
}

void TaskContext::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    alive_.reset();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TaskContext::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job.work();
    job.token.Release();
  }
}

}  // namespace remote
