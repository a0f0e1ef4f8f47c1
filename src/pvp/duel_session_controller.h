#pragma once

namespace pvp {

// The duel's connection to the realtime service. Screens that leave the
// duels behind (the features hub, the duel lobby) drop it.
//
// The realtime rooms come with the duels themselves; until then nothing
// connects, and dropping the connection only clears the flags.
class DuelSessionController {
 public:
  DuelSessionController() = delete;

  // Connected to the realtime service, and inside a match room.
  static bool IsConnectToServer();
  static bool IsConnectedToMatch();

  // Drops the connection to the service; nothing when there is none.
  static void Disconnect();
};

}  // namespace pvp
