#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/realtime/core/realtime_types.h"
#include "platform/realtime/realtime_client.h"

namespace realtime {

// What every client of the room rules keeps of its side: the connection's
// state, the room it is in and its player number there, and how the room's
// events change them and reach the listener. The in-process client and the
// server's rooms client differ only in how operations travel.
class RoomClientBase : public RealtimeClient {
 public:
  void SetListener(RealtimeListener* listener) override { listener_ = listener; }
  void SetOfflineMode(bool offline) override { offlineMode_ = offline; }
  bool offlineMode() const override { return offlineMode_; }
  void SetAuthValues(AuthValues auth) override { auth_ = std::move(auth); }
  void SetNickName(std::string name) override { nickName_ = std::move(name); }
  bool IsConnected() const override { return state_ != State::kDisconnected; }
  bool IsConnectedAndReady() const override { return state_ == State::kConnected; }
  bool InLobby() const override { return IsConnectedAndReady() && inLobby_ && !room_; }
  bool InRoom() const override { return IsConnectedAndReady() && room_.has_value(); }
  bool IsMasterClient() const override { return room_ && room_->masterActor == actor_ && actor_ != 0; }

  const RoomState* currentRoom() const override { return room_ ? &*room_ : nullptr; }
  int localActor() const override { return room_ ? actor_ : 0; }
  std::string localUserId() const override { return userId_; }

 protected:
  enum class State { kDisconnected, kConnecting, kConnected };

  // A room event of this connection: the room, the player number and the
  // lobby flag follow it, then the listener hears it.
  void ApplyEvent(const Event& event);
  // The connection is gone for `cause`; the room closed by its master ends
  // it this way.
  virtual void Lost(DisconnectCause cause) = 0;

  RealtimeListener* listener_ = nullptr;
  bool offlineMode_ = false;
  AuthValues auth_;
  std::string nickName_;
  std::string userId_;
  State state_ = State::kDisconnected;
  bool inLobby_ = false;
  std::optional<RoomState> room_;
  int actor_ = 0;
};

}  // namespace realtime
