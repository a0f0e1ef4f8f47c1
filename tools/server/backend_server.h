#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/core/backend_core.h"

namespace server {
namespace rooms {
class RoomService;
}

struct ServerOptions {
  // 0: any free port (see BackendServer::port).
  uint16_t port = 0;
  // Threads that serve connections; the core takes one call at a time.
  int threads = 2;
  // One line per request (method, path, status): never a header or a body,
  // so never a session ticket or a record. Called on the serving threads.
  std::function<void(const std::string& line)> log;
  // Bytes a rooms connection may have waiting to be written before it is
  // cut as a peer that stopped reading: many whole match records.
  size_t roomsOutboxLimit = 8 * 1024 * 1024;
};

// The backend over HTTP on 127.0.0.1 only (Boost.Beast): every request is
// one call of the core, answered once the core has committed it. A
// WebSocket upgrade at realtime::wire::kRoomsPath ("/rooms") is handed to
// the realtime rooms (rooms/room_service.h) on the same listener. Requests
// are read up to the wire's size limit; a longer one is answered 413 and
// its connection closed, unread and with nothing changed.
class BackendServer {
 public:
  // Listening once it returns; nullptr (and `error`) when the port cannot
  // be taken.
  static std::unique_ptr<BackendServer> Start(std::shared_ptr<cloud::BackendCore> core, ServerOptions options,
                                              std::string& error);
  // Stops and joins the serving threads.
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>".
  std::string url() const;
  void Stop();
  // The WebSocket rooms served on the same port.
  rooms::RoomService& rooms();

 private:
  struct Impl;
  explicit BackendServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  uint16_t port_ = 0;
};

}  // namespace server
