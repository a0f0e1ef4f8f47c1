#include "online/socket/ping_panel.h"

#include "platform/engine/core/engine.h"

namespace online {

namespace {
// The measured time belongs to the engine, like the panel that measures it.
struct PingState {
  explicit PingState(engine::Engine&) {}
  int pingMs = 0;
};
}  // namespace

int PingPanel::PingMs() {
  if (!engine::Engine::HasCurrent()) return 0;
  return engine::Engine::Current().Extension<PingState>().pingMs;
}

void PingPanel::SetPingMs(int milliseconds) { engine::Engine::Current().Extension<PingState>().pingMs = milliseconds; }

}  // namespace online
