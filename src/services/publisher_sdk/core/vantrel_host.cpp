/*
 * Carries work from any thread to the main thread and turns pause, focus and quit events into stop
 * and continue hooks. Trigger queues an action, and each RunOneWaitingAction call takes at most
 * one from the queue. The gameStop_ flag joins events that come in pairs, such as lost focus
 * followed by a pause, so the hooks run once per stop. Attach opens a run and StopRunning ends it,
 * switching the clock and the network along with the running flag.
 */
#include "services/publisher_sdk/core/vantrel_host.h"

#include "platform/engine/timing/routine.h"
#include "services/publisher_sdk/core/vantrel_host_utils.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/net/vantrel_net_utils.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

VantrelHost::VantrelHost(VantrelSdk& sdk) : sdk_(sdk) {}

void VantrelHost::Trigger(Action action, ErrorAction onError) {
  try {
    // onError is copied, not moved, because the catch below still needs it if queueing fails.
    WaitingAction.Enqueue(ActionRequest{std::move(action), onError});
  } catch (...) {
    if (onError) {
      onError(std::current_exception());
    } else {
      sdk_.log().Error(std::current_exception(), kCoreColor);
    }
    return;
  }
  sdk_.changes().Notify();
}

void VantrelHost::RunRoutine(std::function<engine::Routine()> make) {
  // The routine is made only when the queued action runs; if no host is attached by then, nothing
  // is started.
  Trigger([this, make = std::move(make)] {
    if (VantrelHostUtils* host = instance()) host->StartRoutine(make());
  });
}

void VantrelHost::Register(Hook& hook, std::string_view classTag, int priority, Action action) {
  std::lock_guard lock(hook.mutex);
  // The first registration under a tag stays: a later one for the same hook is ignored, even with
  // another action or priority.
  if (!hook.assigned.emplace(classTag).second) return;
  hook.actions[priority].push_back(std::move(action));
}

void VantrelHost::OnGameStop(std::string_view classTag, int priority, Action action) {
  Register(GameStopAction, classTag, priority, std::move(action));
}

void VantrelHost::OnGameContinue(std::string_view classTag, int priority, Action action) {
  Register(GameContinueAction, classTag, priority, std::move(action));
}

std::optional<std::thread::id> VantrelHost::MainThread() const {
  std::lock_guard lock(mutex_);
  return mainThread_;
}

void VantrelHost::RecordMainThread() {
  std::lock_guard lock(mutex_);
  if (!mainThread_) mainThread_ = std::this_thread::get_id();
}

// Lower priorities run first, and within one priority the order is that of registration. An action
// that throws is logged and the rest still run.
void VantrelHost::RunHook(Hook& hook) {
  // A copy, so that an action may register others while the lists run.
  std::map<int, std::vector<Action>> actions;
  {
    std::lock_guard lock(hook.mutex);
    actions = hook.actions;
  }
  for (auto& [priority, list] : actions) {
    for (Action& action : list) {
      try {
        action();
      } catch (...) {
        sdk_.log().Error(std::current_exception(), kCoreColor);
      }
    }
  }
}

void VantrelHost::Stop(const char* line) {
  // The exchange tests and sets in one step, so of several stop events in a row only the first
  // gets past this line.
  if (gameStop_.exchange(true)) return;
  sdk_.log().Info(line, kCoreColor);
  RunHook(GameStopAction);
}

void VantrelHost::Continue() {
  if (!ApplicationRunning() || !gameStop_.load()) return;
  gameStop_.store(false);
  sdk_.log().Info("On Game Continue", kCoreColor);
  RunHook(GameContinueAction);
}

void VantrelHost::ApplicationPause(bool paused) {
  RecordMainThread();
  if (paused) {
    Stop("On Game Stop");
  } else {
    Continue();
  }
}

void VantrelHost::ApplicationFocus(bool focused) {
  RecordMainThread();
  if (!focused) {
    Stop("On Game Stop");
  } else {
    Continue();
  }
}

void VantrelHost::ApplicationQuit() {
  RecordMainThread();
  // The running state ends before the stop hooks run, so they already see a stopped clock and
  // network. If a pause came first, Stop returns at once and the hooks do not run again.
  StopRunning();
  Stop("On Game Quit");
  // The store's last file must be on disk before the process ends.
  if (VantrelData* data = sdk_.dataIfMade()) data->WaitForWrites();
}

void VantrelHost::StopRunning() {
  // The flag falls before the wake-ups below, so a thread they release finds the run already over.
  applicationRunning_.store(false, std::memory_order_release);
  sdk_.clock().Interrupt();
  sdk_.net().AbortAll();
  sdk_.changes().Notify();
}

VantrelHostUtils* VantrelHost::instance() const { return instance_.get(); }

void VantrelHost::Attach(VantrelHostUtils& host) {
  instance_ = host.RefAs<VantrelHostUtils>();
  gameStop_.store(false);
  {
    std::lock_guard lock(mutex_);
    // Overwrites the recorded id, unlike RecordMainThread, which keeps the first one.
    mainThread_ = std::this_thread::get_id();
  }
  sdk_.clock().Resume();
  sdk_.net().Resume();
  // Turned on only after the clock and the network have resumed, so whoever sees it true can use
  // both.
  applicationRunning_.store(true, std::memory_order_release);
  sdk_.changes().Notify();
}

void VantrelHost::Detach(VantrelHostUtils& host) {
  // An old host detaching after a new one has attached must not clear the new one.
  if (instance_.get() == &host) instance_.reset();
}

void VantrelHost::RunOneWaitingAction() {
  // The inner try hands an action's failure to its callback; the outer one logs what the callback
  // itself throws.
  try {
    std::optional<ActionRequest> request = WaitingAction.Dequeue();
    if (!request) return;
    try {
      if (request->MainAction) request->MainAction();
    } catch (...) {
      if (request->ErrorCallBack) request->ErrorCallBack(std::current_exception());
    }
    sdk_.changes().Notify();
  } catch (...) {
    sdk_.log().Error(std::current_exception(), kCoreColor);
  }
}

}  // namespace publisher_sdk
