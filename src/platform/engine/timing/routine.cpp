/*
 * Runs coroutines as tasks that advance with the engine's frames. Start wraps a routine in a
 * shared task and runs it to its first wait; each wait records the innermost frame and its end
 * condition in the task, and Step or StepEndOfFrame later resumes that frame. A child routine
 * inherits its parent's task and hands control straight back when it finishes, so the runner sees
 * one task however deep the nesting. Finished tasks are only marked at first, and Compact drops
 * them after a stepping loop, which keeps the loop's indexes valid while routines start or stop
 * others.
 */
#include "platform/engine/timing/routine.h"

#include <algorithm>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace engine {

// kNone marks a task that has not yet recorded a wait since it was last resumed; neither step
// resumes it.
enum class WaitKind { kNone, kGame, kReal, kUntil, kNextFrame, kEndOfFrame };

struct RoutineTask {
  Routine routine;  // owns the outermost frame; nested frames are owned by it
  // Null for a routine without a component, and again once Finish has released it.
  Component* owner = nullptr;
  std::coroutine_handle<> current;  // the innermost suspended frame
  WaitKind wait = WaitKind::kNone;
  double until = 0;
  int64_t frame = 0;  // the frame the wait began in
  std::function<bool()> condition;
  // True while Resume has the coroutine on the call stack. Its frame must not be destroyed or
  // resumed again during that time.
  bool running = false;
  bool stopped = false;
  bool done = false;
};

namespace {

// Slack for comparing a wait's end with the clock: N fixed steps of 1/60 s
// end a wait of N/60 s on step N, whatever the rounding.
constexpr double kSlack = 1e-6;

// Needs the promise's task pointer, set by Start for the outermost routine and by
// Routine::await_suspend for a child.
void Suspend(Routine::Handle h, WaitKind kind, double until = 0) {
  RoutineTask* task = h.promise().task;
  Engine& engine = Engine::Current();
  task->current = h;
  task->wait = kind;
  task->until = until;
  task->frame = engine.time().frameCount();
}

}  // namespace

// A finished child passes control directly to its parent, and its frame stays suspended so
// await_resume can still read the error. Only the outermost routine marks the task done; the no-op
// coroutine then returns control to Resume.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) return p.continuation;
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  // The child must know the task before it runs, because its first wait writes there. Returning
  // its handle starts it immediately.
  handle_.promise().task = parent.promise().task;
  handle_.promise().continuation = parent;
  return handle_;
}

void Routine::await_resume() {
  // Rethrows inside the parent, which may catch it. Otherwise the parent's promise stores it, and
  // so on outwards until Resume logs it.
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void Wait::await_suspend(Routine::Handle h) const {
  // Wait(0.5) at game time 2.0 ends at 2.5. Zero or negative seconds still wait for a later frame,
  // since Step skips the frame the wait began in.
  Suspend(h, WaitKind::kGame, Engine::Current().time().time() + seconds);
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::kReal, Engine::Current().time().unscaledTime() + seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) {
  Suspend(h, WaitKind::kUntil);
  h.promise().task->condition = std::move(condition_);
}

void NextFrame::await_suspend(Routine::Handle h) const { Suspend(h, WaitKind::kNextFrame); }

void EndOfFrame::await_suspend(Routine::Handle h) const {
  Suspend(h, WaitKind::kEndOfFrame);
  // Waiting for the end of the frame from inside the end-of-frame step means
  // the end of the next frame.
  if (Engine::Current().routines().inEndOfFrame_) ++h.promise().task->frame;
}

bool RoutineHandle::running() const {
  auto task = task_.lock();
  return task && !task->stopped && !task->done;
}

void RoutineHandle::Stop() {
  if (auto task = task_.lock()) {
    if (!task->stopped && !task->done) Engine::Current().routines().Stop(*task);
  }
  // The handle lets go even when a routine stopping itself is still running, so running() is false
  // from here on.
  task_.reset();
}

RoutineRunner::~RoutineRunner() {
  // Frames are destroyed with the tasks; nothing resumes any more.
  tasks_.clear();
}

RoutineHandle RoutineRunner::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  // Returning here destroys the routine unrun, as its frame is still at the initial suspend.
  if (owner && !owner->isActiveAndEnabled()) {
    Log::Warning(Log::Line("A routine cannot start on a hidden component of \"", owner->object().name(), "\""));
    return {};
  }
  auto task = std::make_shared<RoutineTask>();
  task->owner = owner;
  task->routine = std::move(routine);
  // Must precede Resume, since the first wait reads this pointer.
  task->routine.handle_.promise().task = task.get();
  task->current = task->routine.handle_;
  if (owner) ++owner->routineCount_;
  // Listed before its first run, so a StopAll made by the routine itself finds it.
  tasks_.push_back(task);
  Resume(task);
  return RoutineHandle(task);
}

void RoutineRunner::Resume(const std::shared_ptr<RoutineTask>& task) {
  // Cleared before resuming, because the coroutine may record its next wait during resume();
  // clearing afterwards would erase that.
  task->wait = WaitKind::kNone;
  task->condition = nullptr;
  task->running = true;
  task->current.resume();
  task->running = false;
  if (task->done) {
    // The error lives in the outermost frame, so it is logged before Finish destroys that frame.
    if (auto& error = task->routine.handle_.promise().error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        Log::Error(Log::Line("A routine stopped with an error: ", e.what()));
      } catch (...) {
        Log::Error("A routine stopped with an unknown error");
      }
    }
    Finish(*task);
  } else if (task->stopped) {
    Finish(*task);
  }
}

void RoutineRunner::Stop(RoutineTask& task) {
  if (task.stopped || task.done) return;
  task.stopped = true;
  // A routine that stops itself is torn down once it has suspended.
  if (!task.running) Finish(task);
}

void RoutineRunner::Finish(RoutineTask& task) {
  task.stopped = true;
  // The count drops once per task, as clearing owner goes with it; StopAll relies on the count to
  // return early.
  if (task.owner) {
    --task.owner->routineCount_;
    task.owner = nullptr;
  }
  task.current = {};
  task.condition = nullptr;
  // Destroying the outermost frame destroys the nested ones it awaits.
  Routine dead = std::move(task.routine);
  // The frame is destroyed when `dead` leaves scope, after the task is marked stopped, so a
  // destructor in it that calls Stop on this task returns early.
  dirty_ = true;
}

void RoutineRunner::StopAll(Component* owner) {
  if (!owner || owner->routineCount_ == 0) return;
  for (size_t i = 0; i < tasks_.size(); ++i) {
    // The copied pointer keeps the task alive and does not depend on the vector's storage, which
    // may move if a routine starts meanwhile.
    auto task = tasks_[i];
    if (task->owner == owner) Stop(*task);
  }
}

size_t RoutineRunner::runningCount() const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(),
                                           [](const auto& t) { return !t->stopped && !t->done; }));
}

void RoutineRunner::Step() {
  const Time& time = engine_.time();
  const int64_t frame = time.frameCount();
  // Fixed up front: tasks started during the loop already ran to their first wait in Start.
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    auto task = tasks_[i];
    if (task->stopped || task->done || task->running || task->frame >= frame) continue;
    // Like OnFrame, nothing resumes on a component that is being destroyed.
    if (task->owner && task->owner->destroying_) continue;
    bool ready = false;
    switch (task->wait) {
      case WaitKind::kGame: ready = time.time() + kSlack >= task->until; break;
      case WaitKind::kReal: ready = time.unscaledTime() + kSlack >= task->until; break;
      // An empty function counts as ready, because calling it would throw.
      case WaitKind::kUntil: ready = !task->condition || task->condition(); break;
      case WaitKind::kNextFrame: ready = true; break;
      case WaitKind::kNone:
      case WaitKind::kEndOfFrame: break;
    }
    if (ready && !task->stopped) Resume(task);
  }
  Compact();
}

void RoutineRunner::StepEndOfFrame() {
  const int64_t frame = engine_.time().frameCount();
  inEndOfFrame_ = true;
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    auto task = tasks_[i];
    if (task->stopped || task->done || task->running) continue;
    if (task->owner && task->owner->destroying_) continue;
    // A wait begun earlier in frame 7 resumes in frame 7's step; one begun inside that step is
    // recorded as 8 and fails this test until the next frame.
    if (task->wait == WaitKind::kEndOfFrame && task->frame <= frame) Resume(task);
  }
  inEndOfFrame_ = false;
  Compact();
}

void RoutineRunner::Compact() {
  if (!dirty_) return;
  dirty_ = false;
  // Keeps the remaining tasks in order, so they go on resuming in the order they were started.
  std::erase_if(tasks_, [](const auto& t) { return t->stopped || t->done; });
}

}  // namespace engine
