#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Engine;
struct RoutineTask;

// A routine is a coroutine started on a component (Component::StartRoutine).
// It runs at once up to its first wait, then the engine resumes it in the
// routine step of the frame its wait ends in. It stops, wherever it waits,
// when its component is hidden or removed, or through its handle; from the
// moment its component (or object) is destroyed it no longer resumes.
//
//   Routine Blink(Object* light) {
//     for (;;) {
//       light->SetActive(!light->activeSelf());
//       co_await Wait(0.5);
//     }
//   }
//
// A routine can await another: `co_await Child();` runs the child at once and
// goes on when it finishes. Nothing resumes in the frame it started waiting,
// except EndOfFrame().
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a child routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  friend class RoutineRunner;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Waits. Game time follows the time scale; real time does not.
struct Wait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
// Tested once per frame, from the next frame on.
//
// g++ 12 destroys some temporaries of a `co_await` expression twice (an
// aggregate awaiter, a lambda that owns strings or shared pointers). So the
// condition is either a std::function moved in whole, or a lambda that is
// trivially destructible (captures by reference or plain values); for any
// other lambda, name it first:
//   std::function<bool()> ready = [token] { return token->done; };
//   co_await WaitUntil{std::move(ready)};
class WaitUntil {
 public:
  explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
  template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, std::function<bool()>> && std::is_invocable_r_v<bool, F&>)
  explicit WaitUntil(F&& condition) : condition_(std::forward<F>(condition)) {
    static_assert(std::is_trivially_destructible_v<std::decay_t<F>>,
                  "wrap a lambda that owns values in a named std::function first (see WaitUntil)");
  }
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}

 private:
  std::function<bool()> condition_;
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
// After this frame's drawing (the end-of-frame step).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Watches a started routine; Stop() ends it wherever it waits.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool running() const;
  void Stop();

 private:
  friend class RoutineRunner;
  explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : task_(std::move(task)) {}
  std::weak_ptr<RoutineTask> task_;
};

class RoutineRunner {
 public:
  explicit RoutineRunner(Engine& engine) : engine_(engine) {}
  ~RoutineRunner();

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineTask& task);
  void StopAll(Component* owner);
  size_t runningCount() const;

  // Frame steps, called by the engine.
  void Step();
  void StepEndOfFrame();

 private:
  void Resume(const std::shared_ptr<RoutineTask>& task);
  void Finish(RoutineTask& task);
  void Compact();

  Engine& engine_;
  std::vector<std::shared_ptr<RoutineTask>> tasks_;
  bool inEndOfFrame_ = false;
  bool dirty_ = false;
  friend struct EndOfFrame;
};

}  // namespace engine
