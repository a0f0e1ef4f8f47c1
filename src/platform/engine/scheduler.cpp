#include "platform/engine/scheduler.h"

#include <algorithm>

#include "platform/engine/time.h"

namespace engine {

void TimerHandle::Cancel() {
  if (scheduler_) scheduler_->Cancel(id_);
  scheduler_ = nullptr;
}

bool TimerHandle::active() const { return scheduler_ && scheduler_->IsActive(id_); }

double Scheduler::Now(TimeKind kind) const {
  if (!time_) return 0;
  return kind == TimeKind::kGame ? time_->time() : time_->unscaledTime();
}

TimerHandle Scheduler::After(double seconds, Action action, TimeKind kind, ObjectRef owner) {
  const bool hasOwner = owner.alive();
  Timer timer{nextId_++, Now(kind) + std::max(seconds, 0.0), 0, kind, std::move(owner), hasOwner,
              std::move(action)};
  const uint64_t id = timer.id;
  (running_ ? added_ : timers_).push_back(std::move(timer));
  return TimerHandle(this, id);
}

TimerHandle Scheduler::Every(double interval, Action action, TimeKind kind, ObjectRef owner) {
  const double step = std::max(interval, 1e-6);
  const bool hasOwner = owner.alive();
  Timer timer{nextId_++, Now(kind) + step, step, kind, std::move(owner), hasOwner, std::move(action)};
  const uint64_t id = timer.id;
  (running_ ? added_ : timers_).push_back(std::move(timer));
  return TimerHandle(this, id);
}

void Scheduler::Cancel(uint64_t id) {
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

void Scheduler::Post(Action action) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(action));
}

void Scheduler::RunPosted() {
  std::vector<Action> batch;
  {
    std::lock_guard lock(postMutex_);
    batch.swap(posted_);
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
