#pragma once

#include <atomic>
#include <climits>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/core/handle.h"
#include "services/publisher_sdk/threads/limit_queue.h"

namespace engine {
class Routine;
}

namespace publisher_sdk {

class VantrelHostUtils;
class VantrelSdk;

// What the SDK's host serves, one per engine: the main thread's queue (one
// action per frame), the stop and continue actions of the app's life cycle,
// and whether the app still runs. The host component (VantrelHostUtils)
// feeds it the frames and the app's notices.
//
// Trigger, the registrations and the getters: any thread. The rest: main
// thread.
class VantrelHost {
 public:
  using Action = std::function<void()>;
  using ErrorAction = std::function<void(std::exception_ptr)>;

  struct ActionRequest {
    Action MainAction;
    ErrorAction ErrorCallBack;  // may be empty
  };

  explicit VantrelHost(VantrelSdk& sdk);

  // Queues `action` for the main thread; `onError` (may be empty) gets what
  // the queueing or the action throws.
  void Trigger(Action action, ErrorAction onError = {});
  // Starts the routine `make` returns on the host, from the main thread
  // (`make` runs there). `make` is gone once it has returned: the routine
  // takes what it needs as its own parameters, not from `make`'s captures.
  void RunRoutine(std::function<engine::Routine()> make);

  // Registers a stop or continue action, run on the main thread in rising
  // priority, then in registration order. `classTag` names the registering
  // class: each class registers one stop and one continue action for the
  // whole run, and later calls with its tag are ignored.
  void OnGameStop(std::string_view classTag, int priority, Action action);
  void OnGameContinue(std::string_view classTag, int priority, Action action);

  bool ApplicationRunning() const { return applicationRunning_.load(std::memory_order_acquire); }
  // Between a stop and the next continue, and after quit.
  bool GameStop() const { return gameStop_.load(std::memory_order_acquire); }
  std::optional<std::thread::id> MainThread() const;
  int waitingCount() const { return WaitingAction.Count(); }

  // The app's notices. Pause and focus loss stop once; resume and focus
  // gain continue once; quit stops (unless stopped), ends the workers and
  // aborts a request in flight. Nothing continues after a quit.
  void ApplicationPause(bool paused);
  void ApplicationFocus(bool focused);
  void ApplicationQuit();

  // The host component's side.
  VantrelHostUtils* instance() const;
  void Attach(VantrelHostUtils& host);
  void Detach(VantrelHostUtils& host);
  // Runs at most one queued action.
  void RunOneWaitingAction();

  // The SDK's teardown: the app no longer runs, sleepers wake and requests
  // in flight end.
  void StopRunning();

 private:
  struct Hook {
    std::mutex mutex;
    std::map<int, std::vector<Action>> actions;
    std::set<std::string, std::less<>> assigned;
  };

  void Register(Hook& hook, std::string_view classTag, int priority, Action action);
  void RunHook(Hook& hook);
  void Stop(const char* line);
  void Continue();
  void RecordMainThread();

  VantrelSdk& sdk_;
  LimitQueue<ActionRequest> WaitingAction{INT_MAX};
  Hook GameStopAction;
  Hook GameContinueAction;
  std::atomic<bool> applicationRunning_{false};
  std::atomic<bool> gameStop_{false};
  mutable std::mutex mutex_;
  std::optional<std::thread::id> mainThread_;
  engine::Ref<VantrelHostUtils> instance_;
};

}  // namespace publisher_sdk
