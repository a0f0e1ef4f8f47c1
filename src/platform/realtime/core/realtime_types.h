#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace realtime {

// One argument of a remote call: the wire carries ints, bools and texts only.
using Value = std::variant<int, bool, std::string>;

// Who a remote call reaches. Every target is buffered: the room keeps the
// call and replays it, in room order, to players who enter later.
enum class RpcTarget {
  // Everyone, the sender included; the sender's copy is the one the room
  // sends back, so it runs later, in room order, not at once.
  kAllBufferedViaServer = 0,
  // Everyone; the sender's copy runs at once on its own device.
  kAllBuffered = 1,
  // Everyone but the sender.
  kOthersBuffered = 2,
};

// Return codes of room operations, as the service numbers them.
namespace ReturnCode {
inline constexpr int kOk = 0;
inline constexpr int kOperationNotAllowed = -3;
inline constexpr int kInvalidOperation = -2;
inline constexpr int kGameIdAlreadyExists = 32766;
inline constexpr int kGameFull = 32765;
inline constexpr int kGameClosed = 32764;
inline constexpr int kGameDoesNotExist = 32758;
}  // namespace ReturnCode

struct RoomOptions {
  bool isOpen = true;
  bool isVisible = true;
  // How long a room with nobody in it stays joinable; 0: it goes at once.
  int emptyRoomTtlMs = 0;
  int maxPlayers = 2;
  bool publishUserId = true;
  std::map<std::string, int> customProperties;
  // The custom properties the lobby lists, and so the only ones a lobby
  // filter can test.
  std::vector<std::string> lobbyProperties;
};

// A room as a lobby lists it.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  std::map<std::string, int> properties;
};

struct RoomPlayer {
  int actorNumber = 0;
  // Empty unless the room publishes user ids.
  std::string userId;
  bool isMaster = false;
};

// The room a client is in, as it last heard of it.
struct RoomState {
  std::string name;
  bool isOpen = true;
  bool isVisible = true;
  int emptyRoomTtlMs = 0;
  int maxPlayers = 0;
  int masterActor = 0;
  std::map<std::string, int> properties;
  std::vector<RoomPlayer> players;

  const RoomPlayer* Find(int actorNumber) const {
    for (const RoomPlayer& p : players) {
      if (p.actorNumber == actorNumber) return &p;
    }
    return nullptr;
  }
};

// A remote call as it arrives: the sender's player number is the one the
// room stamped on it, never one the sender wrote.
struct RpcMessage {
  int viewId = 0;
  std::string method;
  int senderActor = 0;
  std::vector<Value> args;
};

// What the room tells one client.
struct Event {
  enum class Kind {
    kCreatedRoom,       // room, player (this client, as master)
    kCreateRoomFailed,  // code, message
    kJoinedRoom,        // room, player (this client)
    kJoinRoomFailed,    // code, message
    kLeftRoom,
    kPlayerEntered,   // player, room
    kPlayerLeft,      // player, room
    kRoomChanged,     // room (flags, master)
    kRoomList,        // rooms
    kRoomListFailed,  // code, message
    kRpc,             // rpc
    kClosedByMaster,  // this client's connection was closed by the master
    kRefused,         // code, message: an operation the room does not allow
  };
  Kind kind = Kind::kRefused;
  int code = ReturnCode::kOk;
  std::string message;
  RoomState room;
  RoomPlayer player;
  std::vector<RoomInfo> rooms;
  RpcMessage rpc;
};

}  // namespace realtime
