/*
 * Runs one ping loop per engine. OnCreated claims the engine's slot or destroys the newcomer,
 * OnStarted starts the loop and ties Restart to login success, and Measure puts each result in the
 * label and in PingState, where PingMs reads it.
 */
#include "online/socket/ping_panel.h"

#include "online/n_socket.h"
#include "platform/device/ping.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/object.h"
#include "platform/ui/text.h"
#include "shell/remote_config/config.h"

namespace online {

namespace {

using Slot = engine::InstanceSlot<PingPanel>;

// The measured time belongs to the engine, like the panel that measures it.
struct PingState {
  explicit PingState(engine::Engine&) {}
  int pingMs = 0;
};

}  // namespace

PingPanel* PingPanel::instance() {
  PingPanel* live = Slot::Current();
  return live && !live->removed() ? live : nullptr;
}

int PingPanel::PingMs() {
  if (!engine::Engine::HasCurrent()) return 0;
  return engine::Engine::Current().Extension<PingState>().pingMs;
}

void PingPanel::SetPingMs(int milliseconds) { engine::Engine::Current().Extension<PingState>().pingMs = milliseconds; }

void PingPanel::OnCreated() {
  PingPanel* live = Slot::Of(engine()).get();
  if (live && live != this && !live->removed()) {
    duplicate_ = true;
    object().Destroy();
    return;
  }
  Slot::Of(engine()) = RefAs<PingPanel>();
  object().DontDestroyOnLoad();
}

void PingPanel::OnStarted() {
  if (duplicate_) return;
  _version = shell::Config::versionCode;
  _osName = "A.";
  Keep(NSocket::Instance().OnLoginSuccess().Subscribe([this](const engine::Unit&) { Restart(); }));
  if (!routine_.running()) routine_ = StartRoutine(Measure());
}

void PingPanel::OnRemoved() {
  // A duplicate did not claim the slot, so it leaves the live panel's claim alone.
  if (!duplicate_) Slot::Release(engine(), this);
}

void PingPanel::Restart() {
  // Stopping first keeps two loops from writing the same label; the loop may also have ended by
  // itself when offline.
  StopRoutine(routine_);
  routine_ = StartRoutine(Measure());
}

// With 35 ms and version 7 the text is "35 ms-A.7.-3".
std::string PingPanel::Label(int milliseconds) const {
  return std::to_string(milliseconds) + " ms-" + _osName + std::to_string(_version) + "." +
         std::to_string(segment_id);
}

engine::Routine PingPanel::Measure() {
  co_await engine::Wait{0.5};
  for (;;) {
    newPing = device::Pinger::Of(engine()).Start(target);
    for (;;) {
      if (newPing->isDone()) {
        const int time = newPing->time();
        if (ui::Text* label = infoText.get()) label->text = Label(time);
        SetPingMs(time);
        break;
      }
      // The label keeps its last text while waiting; only the shared value turns to -1.
      SetPingMs(-1);
      // Going offline during the wait shows that -1 in the label and ends the routine.
      if (!NSocket::IntenetAvaiable()) {
        if (ui::Text* label = infoText.get()) label->text = Label(PingMs());
        co_return;
      }
      co_await engine::NextFrame{};
    }
    co_await engine::Wait{0.5};
  }
}

}  // namespace online
