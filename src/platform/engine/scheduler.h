#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/handle.h"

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

  std::mutex postMutex_;
  std::vector<Action> posted_;
  bool running_ = false;

 public:
  // The engine tells the scheduler where its time is.
  void Attach(const Time* time) { time_ = time; }
};

}  // namespace engine
