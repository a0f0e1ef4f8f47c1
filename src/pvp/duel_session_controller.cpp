#include "pvp/duel_session_controller.h"

#include "platform/engine/engine.h"

namespace pvp {

namespace {

// Per engine, so one test's connection never leaks into the next.
struct SessionFlags {
  explicit SessionFlags(engine::Engine&) {}
  bool connected = false;
  bool inMatch = false;
};

SessionFlags& Flags() { return engine::Engine::Current().Extension<SessionFlags>(); }

}  // namespace

bool DuelSessionController::IsConnectToServer() { return Flags().connected; }
bool DuelSessionController::IsConnectedToMatch() { return Flags().inMatch; }

void DuelSessionController::Disconnect() {
  SessionFlags& flags = Flags();
  flags.connected = false;
  flags.inMatch = false;
}

}  // namespace pvp
