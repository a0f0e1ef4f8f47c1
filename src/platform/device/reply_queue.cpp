#include "platform/device/reply_queue.h"

#include <algorithm>
#include <utility>

#include "platform/engine/timing/scheduler.h"

namespace device {

ReplyQueue::ReplyQueue(engine::Scheduler& scheduler)
    : scheduler_(scheduler), mainThread_(std::this_thread::get_id()), alive_(std::make_shared<const bool>(true)) {}

ReplyQueue::~ReplyQueue() = default;

void ReplyQueue::After(double seconds, std::function<void()> reply) {
  std::weak_ptr<const bool> alive = alive_;
  auto guarded = [alive, reply = std::move(reply)] {
    if (alive.lock()) reply();
  };
  const double delay = std::max(seconds, 0.0);
  if (std::this_thread::get_id() == mainThread_) {
    scheduler_.After(delay, std::move(guarded), engine::TimeKind::kReal);
    return;
  }
  // Timers are main-thread state: the worker only posts, and the timer is
  // started from the posted step. The scheduler outlives the queue's owner,
  // and a posted step never runs after the engine is gone.
  engine::Scheduler* scheduler = &scheduler_;
  scheduler_.Post([scheduler, alive, delay, guarded = std::move(guarded)]() mutable {
    if (!alive.lock()) return;
    scheduler->After(delay, std::move(guarded), engine::TimeKind::kReal);
  });
}

}  // namespace device
