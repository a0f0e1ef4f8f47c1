#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/core/handle.h"

namespace engine {

class Time;

// Which clock a timer or tween follows: game time stops with the time scale,
// real time does not.
enum class TimeKind { kGame, kReal };

class Scheduler;

// A timer that can be cancelled. Dropping the handle does not cancel it.
class TimerHandle {
 public:
  TimerHandle() = default;
  void Cancel();
  bool active() const;

 private:
  friend class Scheduler;
  TimerHandle(Scheduler* scheduler, uint64_t id) : scheduler_(scheduler), id_(id) {}
  Scheduler* scheduler_ = nullptr;
  uint64_t id_ = 0;
};

// Main-thread timers, and Post, the one thread-safe way back to the main thread.
class Scheduler {
 public:
  using Action = std::function<void()>;

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `action` once, `seconds` from now. A timer with an owner is dropped
  // when the owner is gone.
  TimerHandle After(double seconds, Action action, TimeKind kind = TimeKind::kGame,
                    ObjectRef owner = {});
  // Runs `action` every `interval` seconds (at most once a frame) until cancelled.
  TimerHandle Every(double interval, Action action, TimeKind kind = TimeKind::kGame,
                    ObjectRef owner = {});
  void Cancel(uint64_t id);
  bool IsActive(uint64_t id) const;

  // Thread-safe. The action runs on the main thread at the start of the next frame.
  void Post(Action action);

  // ---- Work under way on other threads ----
  // The idle signal of the workers that hand results back through Post. A
  // worker holds a token for each piece of work it takes on (a transfer, a
  // task's step) and lets it go once the result is posted; so once no token
  // is held and nothing is posted, every reply due has arrived. Tests and
  // tools that step frames wait on this instead of sleeping.
  class WorkToken {
   public:
    WorkToken() = default;
    WorkToken(WorkToken&& other) noexcept : crossing_(std::move(other.crossing_)) {}
    WorkToken& operator=(WorkToken&& other) noexcept;
    ~WorkToken() { Release(); }
    WorkToken(const WorkToken&) = delete;
    WorkToken& operator=(const WorkToken&) = delete;

    // The work moved on without posting anything (bytes arrived). Any thread.
    void Progressed() const;
    // The work is over; the destructor does the same. Any thread.
    void Release();
    bool held() const { return crossing_ != nullptr; }

   private:
    friend class Scheduler;
    struct Crossing;
    explicit WorkToken(std::shared_ptr<Crossing> crossing) : crossing_(std::move(crossing)) {}
    std::shared_ptr<Crossing> crossing_;
  };

  // Any thread.
  WorkToken BeginWork();
  size_t workInFlight() const;
  bool hasPosted() const;
  // Counts every post, every end of a piece of work and every progress of
  // one; a waiter reads it, then waits for it to move.
  uint64_t activity() const;

  // Main thread; each gives false when `deadline` comes first. Waits until
  // activity() has moved past `seen`.
  bool AwaitActivity(uint64_t seen, std::chrono::steady_clock::time_point deadline) const;
  // Waits until no work is in flight (what it posted waits for the next frame).
  bool AwaitIdle(std::chrono::steady_clock::time_point deadline) const;

  // Frame steps, called by the engine.
  void RunPosted();
  void RunDue(const Time& time);
  size_t timerCount() const { return timers_.size(); }

 private:
  struct Timer {
    uint64_t id;
    double due;
    double interval;  // 0: one-shot
    TimeKind kind;
    ObjectRef owner;
    bool hasOwner;
    Action action;
    bool cancelled = false;
  };
  double Now(TimeKind kind) const;

  const Time* time_ = nullptr;
  uint64_t nextId_ = 1;
  std::vector<Timer> timers_;
  std::vector<Timer> added_;  // timers made while timers run join after

  // What the main thread and the workers share: the posted actions and the
  // work in flight. Shared with the tokens, which may outlive a scheduler
  // whose worker is joined late.
  std::shared_ptr<WorkToken::Crossing> crossing_;
  bool running_ = false;

 public:
  // The engine tells the scheduler where its time is.
  void Attach(const Time* time) { time_ = time; }
};

}  // namespace engine
