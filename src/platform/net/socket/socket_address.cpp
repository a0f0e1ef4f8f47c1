/*
 * Splits a textual WebSocket address into host, port and path, and builds the handshake's request
 * target from them. Parse peels off the scheme, cuts the rest at the first slash and the authority
 * at its first colon, and returns nothing as soon as one part is refused.
 */
#include "platform/net/socket/socket_address.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

bool IsHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

}  // namespace

std::optional<SocketAddress> SocketAddress::Parse(std::string_view address) {
  SocketAddress parsed;
  if (address.starts_with("wss://")) {
    parsed.secure = true;
    address.remove_prefix(6);
  } else if (address.starts_with("ws://")) {
    address.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const size_t slash = address.find('/');
  std::string_view authority = address.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : address.substr(slash);
  std::string_view port;
  if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
    port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    // Five digits at most keep std::stoi in range; "70000" passes here and falls to the range
    // check below, as "0" does.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
      return std::nullopt;
    }
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
  }
  if (authority.empty() || !std::all_of(authority.begin(), authority.end(), IsHostChar)) return std::nullopt;
  if (!parsed.secure && authority != "127.0.0.1") return std::nullopt;
  // Target appends its own query, so the path must not bring one.
  if (path.find_first_of("?# \t\r\n") != std::string_view::npos) return std::nullopt;
  parsed.host = std::string(authority);
  parsed.port = port.empty() ? (parsed.secure ? "443" : "80") : std::string(port);
  parsed.path = path.empty() || path == "/" ? "/socket.io/" : std::string(path);
  if (!parsed.path.ends_with('/')) parsed.path += '/';
  return parsed;
}

std::string SocketAddress::Target() const { return path + "?EIO=4&transport=websocket"; }

}  // namespace net
