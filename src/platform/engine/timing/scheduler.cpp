/*
 * Runs delayed and repeating actions on the main thread and carries results back from worker
 * threads. After and Every store a timer with its due time, RunDue fires those whose time has
 * come, and RunPosted empties the queue that Post fills. Timers have no lock, so they belong to
 * one thread; posted actions, the count of work in flight and the activity counter sit behind one
 * mutex in a block shared with the tokens. Each post, progress report and token release bumps that
 * counter and wakes the waiters.
 */
#include "platform/engine/timing/scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/engine/timing/time.h"

namespace engine {

void TimerHandle::Cancel() {
  if (scheduler_) scheduler_->Cancel(id_);
  scheduler_ = nullptr;
}

bool TimerHandle::active() const { return scheduler_ && scheduler_->IsActive(id_); }

double Scheduler::Now(TimeKind kind) const {
  // Before Attach both clocks read 0, so a timer made that early counts from 0.
  if (!time_) return 0;
  return kind == TimeKind::kGame ? time_->time() : time_->unscaledTime();
}

TimerHandle Scheduler::After(double seconds, Action action, TimeKind kind, ObjectRef owner) {
  // Remembered separately because a missing owner and a dead one both fail alive(); only a timer
  // that began with an owner may be dropped for losing it.
  const bool hasOwner = owner.alive();
  Timer timer{nextId_++, Now(kind) + std::max(seconds, 0.0), 0, kind, std::move(owner), hasOwner,
              std::move(action)};
  const uint64_t id = timer.id;
  (running_ ? added_ : timers_).push_back(std::move(timer));
  return TimerHandle(this, id);
}

TimerHandle Scheduler::Every(double interval, Action action, TimeKind kind, ObjectRef owner) {
  // An interval of 0 marks a one-shot timer in RunDue, so zero or negative input is raised to a
  // tiny step to keep the timer repeating.
  const double step = std::max(interval, 1e-6);
  const bool hasOwner = owner.alive();
  Timer timer{nextId_++, Now(kind) + step, step, kind, std::move(owner), hasOwner, std::move(action)};
  const uint64_t id = timer.id;
  (running_ ? added_ : timers_).push_back(std::move(timer));
  return TimerHandle(this, id);
}

void Scheduler::Cancel(uint64_t id) {
  // Only flags the timer. Erasing here would shift the list under RunDue when an action cancels;
  // RunDue erases flagged timers after its loop.
  for (auto* list : {&timers_, &added_}) {
    for (Timer& t : *list) {
      if (t.id == id) t.cancelled = true;
    }
  }
}

bool Scheduler::IsActive(uint64_t id) const {
  for (const auto* list : {&timers_, &added_}) {
    for (const Timer& t : *list) {
      if (t.id == id) return !t.cancelled && (!t.hasOwner || t.owner.alive());
    }
  }
  return false;
}

struct Scheduler::WorkToken::Crossing {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<Action> posted;
  size_t inFlight = 0;
  uint64_t activity = 0;

  // With the lock held: something a waiter may be waiting for happened.
  void Moved() {
    ++activity;
    changed.notify_all();
  }
};

Scheduler::Scheduler() : crossing_(std::make_shared<WorkToken::Crossing>()) {}

Scheduler::~Scheduler() = default;

Scheduler::WorkToken& Scheduler::WorkToken::operator=(WorkToken&& other) noexcept {
  if (this != &other) {
    // The token being overwritten ends its own work first; otherwise its count would stay in
    // flight and AwaitIdle would wait until its deadline.
    Release();
    crossing_ = std::move(other.crossing_);
  }
  return *this;
}

void Scheduler::WorkToken::Progressed() const {
  if (!crossing_) return;
  std::lock_guard lock(crossing_->mutex);
  crossing_->Moved();
}

void Scheduler::WorkToken::Release() {
  if (!crossing_) return;
  {
    std::lock_guard lock(crossing_->mutex);
    --crossing_->inFlight;
    crossing_->Moved();
  }
  // Dropped only after the lock is released: this may be the last owner, and the mutex must not be
  // destroyed while held.
  crossing_.reset();
}

Scheduler::WorkToken Scheduler::BeginWork() {
  std::lock_guard lock(crossing_->mutex);
  ++crossing_->inFlight;
  return WorkToken(crossing_);
}

size_t Scheduler::workInFlight() const {
  std::lock_guard lock(crossing_->mutex);
  return crossing_->inFlight;
}

bool Scheduler::hasPosted() const {
  std::lock_guard lock(crossing_->mutex);
  return !crossing_->posted.empty();
}

uint64_t Scheduler::activity() const {
  std::lock_guard lock(crossing_->mutex);
  return crossing_->activity;
}

bool Scheduler::AwaitActivity(uint64_t seen, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(crossing_->mutex);
  // The predicate absorbs spurious wakeups and is tested before sleeping, so activity between the
  // caller's read of `seen` and this call is not lost.
  return crossing_->changed.wait_until(lock, deadline, [&] { return crossing_->activity != seen; });
}

bool Scheduler::AwaitIdle(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(crossing_->mutex);
  return crossing_->changed.wait_until(lock, deadline, [&] { return crossing_->inFlight == 0; });
}

void Scheduler::Post(Action action) {
  std::lock_guard lock(crossing_->mutex);
  crossing_->posted.push_back(std::move(action));
  crossing_->Moved();
}

void Scheduler::RunPosted() {
  std::vector<Action> batch;
  {
    std::lock_guard lock(crossing_->mutex);
    // Taking the whole queue lets the actions run without the lock. One that posts again neither
    // deadlocks nor extends this batch; its action waits for the next call.
    batch.swap(crossing_->posted);
  }
  for (auto& action : batch) action();
}

void Scheduler::RunDue(const Time&) {
  // Timers are compared with a little slack so that a wait of exactly N steps
  // of the fixed clock fires on step N, not N+1, despite rounding.
  constexpr double kSlack = 1e-6;
  running_ = true;
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer& t = timers_[i];
    if (t.cancelled) continue;
    if (t.hasOwner && !t.owner.alive()) {
      t.cancelled = true;
      continue;
    }
    const double now = Now(t.kind);
    if (now + kSlack < t.due) continue;
    if (t.interval > 0) {
      t.due += t.interval;
      // Missed periods are dropped, not caught up. With interval 0.1, due 1.0 and now 1.35, adding
      // one interval gives 1.1, still past, so the next due time becomes 1.45.
      if (t.due <= now + kSlack) t.due = now + t.interval;
    } else {
      t.cancelled = true;
    }
    // The action may add or cancel timers; take a copy since `timers_` is not
    // touched while running (new ones go to `added_`), but the action may
    // cancel this very timer, which only flips its flag.
    Action action = t.action;
    action();
  }
  running_ = false;
  std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
  for (Timer& t : added_) {
    if (!t.cancelled) timers_.push_back(std::move(t));
  }
  added_.clear();
}

}  // namespace engine
