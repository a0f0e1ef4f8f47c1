/*
 * Applies a room event to this side's copy of the room and then passes it to the listener. State
 * changes come first, so a callback that asks for the current room or player number gets the new
 * answer.
 */
#include "platform/realtime/room_client_base.h"

#include "platform/engine/logging/log.h"

namespace realtime {

void RoomClientBase::ApplyEvent(const Event& event) {
  using Kind = Event::Kind;
  switch (event.kind) {
    case Kind::kCreatedRoom:
    case Kind::kJoinedRoom:
      room_ = event.room;
      actor_ = event.player.actorNumber;
      inLobby_ = false;
      if (listener_) {
        // The creator hears both callbacks, creation first, then the join.
        if (event.kind == Kind::kCreatedRoom) listener_->OnCreatedRoom();
        listener_->OnJoinedRoom();
      }
      return;
    case Kind::kCreateRoomFailed:
      if (listener_) listener_->OnCreateRoomFailed(event.code, event.message);
      return;
    case Kind::kJoinRoomFailed:
      if (listener_) listener_->OnJoinRoomFailed(event.code, event.message);
      return;
    case Kind::kLeftRoom:
      room_.reset();
      actor_ = 0;
      inLobby_ = false;
      // Leaving a room comes back to the master server, as a fresh connection.
      if (listener_) listener_->OnLeftRoom();
      // Both are tested again because `OnLeftRoom` may have removed the listener or ended the
      // connection.
      if (listener_ && state_ == State::kConnected) listener_->OnConnectedToMaster();
      return;
    case Kind::kPlayerEntered:
      // The snapshot is replaced only while in a room, so a late event cannot put this client back
      // into one it has left.
      if (room_) room_ = event.room;
      if (listener_) listener_->OnPlayerEnteredRoom(event.player);
      return;
    case Kind::kPlayerLeft:
      if (room_) room_ = event.room;
      if (listener_) listener_->OnPlayerLeftRoom(event.player);
      return;
    case Kind::kRoomChanged:
      if (room_) room_ = event.room;
      return;
    case Kind::kRoomList:
      if (listener_) listener_->OnRoomListUpdate(event.rooms);
      return;
    case Kind::kRpc:
      if (listener_ && room_) listener_->OnRpc(event.rpc);
      return;
    case Kind::kClosedByMaster:
      // The derived client ends its own transport, clears the room and tells the listener.
      Lost(DisconnectCause::kDisconnectByServer);
      return;
    case Kind::kRoomListFailed:
    case Kind::kRefused:
      engine::Log::Warning(engine::Log::Line("Realtime: refused (", event.code, "): ", event.message));
      if (listener_) listener_->OnOperationRefused(event.code, event.message);
      return;
  }
}

}  // namespace realtime
