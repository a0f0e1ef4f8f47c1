#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/realtime/core/realtime_types.h"

namespace realtime::wire {

// perchline-server's rooms: a WebSocket on the backend's own listener, one
// JSON object per text message. The client's first message is a hello with
// its backend session ticket; every later one is one room operation with a
// sequence number, which the server answers with the room's events and then
// a "done" of that number (or an "error" of it, for a message it cannot
// take).
inline constexpr std::string_view kRoomsPath = "/rooms";
// Longer messages end the connection: they are no room operation.
inline constexpr size_t kMaxMessageBytes = 256 * 1024;
// Bounds of a room's properties, so one create cannot fill the server.
inline constexpr size_t kMaxRoomProperties = 16;

// A message that is not JSON, or names an unknown operation, or has a field
// missing or of the wrong type.
struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Request {
  // kPing changes nothing and is answered by its done alone: by then every
  // message the server had for this connection before it has arrived.
  enum class Op { kHello, kList, kCreate, kJoin, kLeave, kFlags, kClose, kDestroyAll, kRpc, kPing };
  Op op = Op::kHello;
  uint64_t seq = 0;
  // kHello. The ticket is a secret: never logged.
  std::string ticket;
  std::string nickName;
  // kList, kCreate.
  std::string lobby;
  std::string filter;
  // kCreate, kJoin.
  std::string name;
  RoomOptions options;
  // kFlags: only those present change.
  std::optional<bool> open;
  std::optional<bool> visible;
  std::optional<int> emptyRoomTtlMs;
  // kClose.
  int actor = 0;
  // kRpc.
  int viewId = 0;
  std::string method;
  RpcTarget target = RpcTarget::kAllBufferedViaServer;
  std::vector<Value> args;
};

std::string Encode(const Request& request);
// Throws WireError. `seq` is set as soon as it could be read, so an error
// reply can name it.
Request DecodeRequest(std::string_view text, uint64_t* seq = nullptr);

struct ServerMessage {
  enum class Kind {
    kWelcome,  // userId: the hello's ticket holds
    kDenied,   // the hello's ticket names no session; the server closes
    kEvent,    // event
    kDone,     // seq: the operation and every event it caused are sent
    kError,    // seq (0: none read), message
  };
  Kind kind = Kind::kError;
  std::string userId;
  Event event;
  uint64_t seq = 0;
  std::string message;
};

std::string Encode(const ServerMessage& message);
// Throws WireError.
ServerMessage DecodeServerMessage(std::string_view text);

}  // namespace realtime::wire
