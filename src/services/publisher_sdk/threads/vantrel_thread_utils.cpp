/*
 * Runs queued actions on worker threads that poll one shared queue. Queue adds an action and
 * starts a worker if the pool has room; a worker repeats RunPass, which puts back an action that
 * is not due and otherwise calls Invoke, then OnFinish, where a scheduled action queues itself
 * again. MainThread hands work to the host, its delayed form passing through the worker queue
 * first. The ThreadPool mutex guards the worker list and its counts and is not held while actions
 * run.
 */
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"

#include <algorithm>
#include <system_error>

#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

void VantrelThreadUtils::ActionWarp::Invoke(const VantrelLogUtils& log) {
  std::exception_ptr thrown;
  try {
    action_();
  } catch (...) {
    thrown = std::current_exception();
  }
  if (thrown) log.Warning(VantrelLogUtils::MessageOf(thrown), kCoreColor);
  {
    // Setting done_ under the mutex keeps WaitDone from testing it, finding it false and then
    // missing the notify.
    std::lock_guard lock(mutex_);
    // For a scheduled action this reflects the latest run: a run that succeeds clears an earlier
    // exception, while done_ stays true from the first run on.
    exception_ = thrown;
    done_.store(true, std::memory_order_release);
  }
  doneChanged_.notify_all();
}

void VantrelThreadUtils::ActionWarp::OnFinish(VantrelThreadUtils&, int64_t) {}

std::exception_ptr VantrelThreadUtils::ActionWarp::Exception() const {
  std::lock_guard lock(mutex_);
  return exception_;
}

bool VantrelThreadUtils::ActionWarp::WaitDone(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return doneChanged_.wait_for(lock, timeout, [this] { return done_.load(std::memory_order_acquire); });
}

void VantrelThreadUtils::ScheduleAction::OnFinish(VantrelThreadUtils& pool, int64_t nowMillis) {
  // Stored before requeueing, because another worker may pick the action up at once and test
  // CanInvoke. The interval counts from the end of a run: finished at 5000 with an interval of
  // 1000, it is due from 6001.
  lastInvokeMillis_.store(nowMillis);
  pool.Requeue(shared_from_this());
}

VantrelThreadUtils::VantrelThreadUtils(VantrelSdk& sdk) : sdk_(sdk) {}

VantrelThreadUtils::~VantrelThreadUtils() { JoinWorkers(); }

void VantrelThreadUtils::Queue(std::shared_ptr<ActionWarp> action) {
  ActionQueue.Enqueue(std::move(action));
  CreateThreadIfNeed();
}

std::shared_ptr<VantrelThreadUtils::OneTimeAction> VantrelThreadUtils::Execute(Action action) {
  auto queued = std::make_shared<OneTimeAction>(std::move(action));
  Queue(queued);
  return queued;
}

std::shared_ptr<VantrelThreadUtils::DelayAction> VantrelThreadUtils::Execute(Action action,
                                                                            std::chrono::milliseconds delay) {
  auto queued = std::make_shared<DelayAction>(std::move(action), sdk_.clock().NowMillis(), delay);
  Queue(queued);
  return queued;
}

std::shared_ptr<VantrelThreadUtils::OneTimeAction> VantrelThreadUtils::MainThread(Action action) {
  auto wrapper = std::make_shared<OneTimeAction>(std::move(action));
  sdk_.host().Trigger([this, wrapper] {
    wrapper->Invoke(sdk_.log());
    wrapper->OnFinish(*this, sdk_.clock().NowMillis());
    sdk_.changes().Notify();
  });
  // Does nothing while the worker queue is empty; otherwise it can start a worker for actions
  // queued before the application was running.
  CreateThreadIfNeed();
  return wrapper;
}

std::shared_ptr<VantrelThreadUtils::DelayAction> VantrelThreadUtils::MainThread(Action action,
                                                                               std::chrono::milliseconds delay) {
  // The host gets the action itself, not a wrapper, so the returned object's Exception covers the
  // hand-over rather than the action's own run.
  return Execute([this, action = std::move(action)] { sdk_.host().Trigger(action); }, delay);
}

std::shared_ptr<VantrelThreadUtils::ScheduleAction> VantrelThreadUtils::Schedule(const std::string& key,
                                                                                Action action,
                                                                                std::chrono::milliseconds interval) {
  try {
    std::shared_ptr<ScheduleAction> entry;
    {
      // Lookup and insertion share one lock, so two callers with the same new key cannot both
      // create an entry.
      std::lock_guard lock(scheduleMutex_);
      if (auto it = ScheduleMap.find(key); it != ScheduleMap.end()) {
        it->second->SetInterval(interval);
        // Not queued again: the entry is already queued, running or about to be queued by its
        // creator, and a second place in the queue would make it compete with itself.
        return it->second;
      }
      entry = std::make_shared<ScheduleAction>(std::move(action), interval);
      ScheduleMap.emplace(key, entry);
    }
    Queue(entry);
    return entry;
  } catch (...) {
    sdk_.log().Warning("Schedule fail", kCoreColor);
    return nullptr;
  }
}

int VantrelThreadUtils::poolSize() const {
  std::lock_guard lock(ThreadPool);
  return registered_;
}

int VantrelThreadUtils::peakPoolSize() const {
  std::lock_guard lock(ThreadPool);
  return peak_;
}

void VantrelThreadUtils::ReapFinishedLocked() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->finished) {
      ++it;
      continue;
    }
    // It set `finished` as its last step under this lock; it only returns now.
    if (it->thread.joinable()) it->thread.join();
    it = workers_.erase(it);
  }
}

void VantrelThreadUtils::CreateThreadIfNeed() {
  if (ActionQueue.IsEmpty()) return;
  // A worker started now would leave at once; the next queueing after the
  // host comes to life starts one.
  if (!sdk_.host().ApplicationRunning()) return;
  bool started = false;
  {
    std::lock_guard lock(ThreadPool);
    if (joining_) return;
    ReapFinishedLocked();
    // With MinPoolSize at 1, a count of 0 or 1 lets a worker start and 2 does not, which caps the
    // pool at two.
    if (registered_ > MinPoolSize) return;
    // Counted when started rather than when the thread first runs, so that
    // callers on many threads at once never start a third.
    Worker& worker = workers_.emplace_back();
    ++registered_;
    try {
      // The thread keeps a pointer to its Worker. workers_ is a list, so that address stays valid
      // when other entries are added or erased.
      worker.thread = std::thread([this, self = &worker] { WorkerLoop(self); });
      peak_ = std::max(peak_, registered_);
      started = true;
    } catch (const std::system_error& e) {
      --registered_;
      workers_.pop_back();
      sdk_.log().Error(e, kCoreColor);
    }
  }
  if (started) sdk_.changes().Notify();
}

bool VantrelThreadUtils::RunPass() {
  // The count is fixed up front because actions not yet due go back to the tail; looping until the
  // queue is empty would spin on them without ever sleeping.
  const int queued = ActionQueue.Count();
  bool ran = false;
  for (int i = 0; i < queued; ++i) {
    std::optional<std::shared_ptr<ActionWarp>> next = ActionQueue.Dequeue();
    // The other worker may have taken the rest since the count was read.
    if (!next) break;
    std::shared_ptr<ActionWarp> action = std::move(*next);
    if (!action->CanInvoke(sdk_.clock().NowMillis())) {
      ActionQueue.Enqueue(std::move(action));
      continue;
    }
    action->Invoke(sdk_.log());
    // Reads the clock again, so the time passed on is when the action ended, not when it was found
    // due.
    action->OnFinish(*this, sdk_.clock().NowMillis());
    ran = true;
    sdk_.changes().Notify();
  }
  return ran;
}

void VantrelThreadUtils::WorkerLoop(Worker* self) {
  int64_t idle = 0;
  bool leaving = false;
  while (!leaving && sdk_.host().ApplicationRunning()) {
    try {
      if (RunPass()) {
        idle = 0;
        continue;
      }
      {
        std::lock_guard lock(ThreadPool);
        // idle grows by 1000 a sleep and must exceed 5000, so a worker can leave after its sixth
        // idle sleep in a row. Test and decrement share the lock; otherwise two idle workers could
        // both see a count of 2 and leave none.
        if (idle > KeepAliveTime && registered_ > MinPoolSize) {
          --registered_;
          self->finished = true;
          leaving = true;
        }
      }
      if (leaving) break;
      sdk_.clock().Sleep(kIdleSleepMillis);
      idle += kIdleSleepMillis;
    } catch (...) {
      sdk_.log().Error(std::current_exception(), kCoreColor);
    }
  }
  // A worker that left for idleness has already given up its place in the count, so only one
  // stopped by the application's end does so here.
  if (!leaving) {
    std::lock_guard lock(ThreadPool);
    --registered_;
    self->finished = true;
  }
  sdk_.changes().Notify();
}

void VantrelThreadUtils::JoinWorkers() {
  std::list<Worker> all;
  {
    std::lock_guard lock(ThreadPool);
    joining_ = true;
    // Swapped out so that joining happens without the lock, which workers need in order to sign
    // off; holding it would deadlock. The swap does not move the list's nodes, so the workers' own
    // pointers stay valid, and joining_ keeps new workers from starting meanwhile.
    all.swap(workers_);
  }
  for (Worker& worker : all) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  std::lock_guard lock(ThreadPool);
  joining_ = false;
}

}  // namespace publisher_sdk
