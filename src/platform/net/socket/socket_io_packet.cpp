/*
 * Converts between text frames and SocketIoPacket. Decode reads from the left, cutting off each
 * part once it is known: the Engine.IO digit, then for a message the Socket.IO digit, the
 * acknowledgement id and the JSON. A part that does not fit makes the whole result empty. The
 * encoders put the type digits in front of a dumped JSON array.
 */
#include "platform/net/socket/socket_io_packet.h"

#include <cctype>

namespace net {

namespace {

// Parses without exceptions: bad JSON comes back as a discarded value and becomes nothing, while a
// literal null is a valid payload.
std::optional<engine::OrderedJson> ParsePayload(std::string_view text) {
  engine::OrderedJson json = engine::OrderedJson::parse(text, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace

std::optional<SocketIoPacket> SocketIoPacket::Decode(std::string_view frame) {
  if (frame.empty()) return std::nullopt;
  SocketIoPacket packet;
  const char engineType = frame[0];
  frame.remove_prefix(1);
  switch (engineType) {
    case '0': {
      auto open = ParsePayload(frame);
      if (!open || !open->is_object()) return std::nullopt;
      packet.kind = Kind::kOpen;
      packet.data = std::move(*open);
      return packet;
    }
    case '1': packet.kind = Kind::kClose; return packet;
    // Text after the digit is ignored for these kinds, so "2probe" is a plain ping.
    case '2': packet.kind = Kind::kPing; return packet;
    case '3': packet.kind = Kind::kPong; return packet;
    case '6': packet.kind = Kind::kNoop; return packet;
    case '4': break;
    default: return std::nullopt;
  }
  if (frame.empty()) return std::nullopt;
  const char socketType = frame[0];
  frame.remove_prefix(1);
  // Only the root namespace is spoken; another one ("/chat,") is no frame of ours.
  if (!frame.empty() && frame[0] == '/') return std::nullopt;
  // In 4312["ok"] the 4 and 3 are already gone, 12 becomes the id and ["ok"] stays as payload.
  size_t digits = 0;
  while (digits < frame.size() && std::isdigit(static_cast<unsigned char>(frame[digits])) != 0) ++digits;
  if (digits > 0) {
    // Eighteen digits fit in int64_t, so std::stoll cannot throw for range.
    if (digits > 18) return std::nullopt;
    packet.ackId = std::stoll(std::string(frame.substr(0, digits)));
    frame.remove_prefix(digits);
  }
  std::optional<engine::OrderedJson> payload;
  if (!frame.empty()) {
    payload = ParsePayload(frame);
    if (!payload) return std::nullopt;
  }
  switch (socketType) {
    case '0':
      packet.kind = Kind::kConnect;
      if (payload) packet.data = std::move(*payload);
      return packet;
    case '1': packet.kind = Kind::kDisconnect; return packet;
    case '2': {
      // The emptiness check must come before the first element is read. 42["chat","hi"] gives the
      // event "chat" with data ["hi"].
      if (!payload || !payload->is_array() || payload->empty() || !(*payload)[0].is_string()) return std::nullopt;
      packet.kind = Kind::kEvent;
      packet.event = (*payload)[0].get<std::string>();
      payload->erase(payload->begin());
      packet.data = std::move(*payload);
      return packet;
    }
    case '3':
      if (!packet.ackId || !payload || !payload->is_array()) return std::nullopt;
      packet.kind = Kind::kAck;
      packet.data = std::move(*payload);
      return packet;
    case '4':
      packet.kind = Kind::kConnectError;
      if (payload) packet.data = std::move(*payload);
      return packet;
    default: return std::nullopt;
  }
}

// The name "move" with [1,2] and id 7 becomes 427["move",1,2]. Arguments that are no array are
// sent as a single one.
std::string SocketIoPacket::EncodeEvent(std::string_view name, const engine::OrderedJson& args,
                                        std::optional<int64_t> ackId) {
  engine::OrderedJson payload = engine::OrderedJson::array();
  payload.push_back(std::string(name));
  if (args.is_array()) {
    for (const auto& arg : args) payload.push_back(arg);
  } else {
    payload.push_back(args);
  }
  return "42" + (ackId ? std::to_string(*ackId) : std::string()) + payload.dump();
}

std::string SocketIoPacket::EncodeAck(int64_t ackId, const engine::OrderedJson& args) {
  return "43" + std::to_string(ackId) + (args.is_array() ? args : engine::OrderedJson::array({args})).dump();
}

}  // namespace net
