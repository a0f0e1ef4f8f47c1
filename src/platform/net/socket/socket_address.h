#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// Where a socket server is: "wss://host[:port][/path]" (certificates checked)
// or, for this machine only, "ws://127.0.0.1[:port][/path]". The path is the
// Socket.IO endpoint, "/socket.io/" when none is given.
struct SocketAddress {
  bool secure = false;
  std::string host;
  std::string port;
  std::string path;

  // Nothing for an empty or malformed address, for another scheme, and for
  // plain ws:// to any host but 127.0.0.1: the server's answers can wipe the
  // player's data, so they are taken only from a checked peer.
  static std::optional<SocketAddress> Parse(std::string_view address);
  // The request target of the WebSocket handshake.
  std::string Target() const;
};

}  // namespace net
