/*
 * Sets up the state that the room connections share and holds it by shared pointer, so a session
 * outliving the service still finds it, marked stopped.
 */
#include "rooms/room_service.h"

#include <utility>

#include "rooms/room_state.h"

namespace server::rooms {

RoomService::RoomService(std::shared_ptr<cloud::BackendCore> core, Log log, size_t outboxLimit)
    : state_(std::make_shared<State>()) {
  state_->core = std::move(core);
  state_->log = std::move(log);
  state_->outboxLimit = outboxLimit;
}

RoomService::~RoomService() { Stop(); }

void RoomService::Stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
}

size_t RoomService::roomCount() {
  std::lock_guard lock(state_->mutex);
  return state_->hub.roomCount();
}

// Atomic, so read without the hub's lock.
size_t RoomService::connectionCount() { return state_->connections.load(); }

}  // namespace server::rooms
