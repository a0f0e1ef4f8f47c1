#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "platform/realtime/core/room_hub.h"
#include "rooms/room_service.h"

namespace server::rooms {

struct RoomService::State {
  std::shared_ptr<cloud::BackendCore> core;
  RoomService::Log log;
  // The hub takes one operation at a time; the sinks it calls under this
  // lock only hand text to their connection's executor.
  std::mutex mutex;
  realtime::RoomHub hub;
  bool stopped = false;
  // Bytes one connection may have waiting to be written (ServerOptions).
  size_t outboxLimit = 0;
  std::atomic<size_t> connections{0};

  void Write(const std::string& line) const {
    if (log) log(line);
  }
};

}  // namespace server::rooms
