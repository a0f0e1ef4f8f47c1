#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/data/json.h"

namespace net {

// One text frame of Socket.IO (protocol 5) over Engine.IO (protocol 4) on a
// WebSocket: the Engine.IO type digit, then for a message the Socket.IO type
// digit, an optional acknowledgement id and the JSON payload.
//
//   0{"sid":..}        open (server)        2 / 3      ping / pong
//   40 / 40{"sid":..}  connect to "/"       41         disconnect
//   42[name,arg..]     event                42<id>[..] event asking an ack
//   43<id>[arg..]      acknowledgement      44{..}     connect error
struct SocketIoPacket {
  enum class Kind { kOpen, kClose, kPing, kPong, kConnect, kDisconnect, kEvent, kAck, kConnectError, kNoop };

  Kind kind = Kind::kNoop;
  std::optional<int64_t> ackId;
  // Event: the arguments after the name; ack: its arguments (both arrays).
  // Open, connect and connect error: their object, or null.
  engine::OrderedJson data;
  std::string event;

  // Nothing for a frame that breaks the protocol (an unknown type, an event
  // without a name, a payload that is no JSON or not of its shape).
  static std::optional<SocketIoPacket> Decode(std::string_view frame);

  static std::string EncodeEvent(std::string_view name, const engine::OrderedJson& args,
                                 std::optional<int64_t> ackId = std::nullopt);
  static std::string EncodeAck(int64_t ackId, const engine::OrderedJson& args);
  static std::string EncodeConnect() { return "40"; }
  static std::string EncodePong() { return "3"; }
};

}  // namespace net
