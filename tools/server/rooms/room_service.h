#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/core/backend_core.h"

namespace server::rooms {

// The realtime rooms of perchline-server: WebSocket connections upgraded on
// the backend's listener at realtime::wire::kRoomsPath, served from one
// realtime::RoomHub (the same rules as the in-process hub).
//
// Who a connection is comes from the backend session ticket of its first
// message, checked against the core's sessions; the ticket is never logged.
// A message the rooms cannot take (not JSON, an unknown operation, a field
// missing or of the wrong type) is answered with an error and logged as one
// line, and the connection goes on; before the hello it also ends the
// connection. Thread-safe: connections of every serving thread share it.
class RoomService {
 public:
  using Log = std::function<void(const std::string& line)>;

  // A connection with more than `outboxLimit` bytes waiting to be written
  // is cut: its peer stopped reading.
  RoomService(std::shared_ptr<cloud::BackendCore> core, Log log, size_t outboxLimit);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // Once the serving threads are stopped: connections torn down afterwards
  // tell no one.
  void Stop();

  size_t roomCount();
  size_t connectionCount();

  // What its connections share (room_session.h).
  struct State;
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace server::rooms
