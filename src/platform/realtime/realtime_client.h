#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/realtime/core/realtime_types.h"

namespace engine {
class Engine;
}

namespace realtime {

enum class DisconnectCause {
  kNone = 0,
  // The game itself asked to disconnect.
  kDisconnectByClientLogic,
  kServerUnreachable,
  // The service closed the connection: a lost network, or a master client
  // closing this player's connection.
  kServerTimeout,
  kDisconnectByServer,
  // The identity offered on connect was not accepted.
  kInvalidAuthentication,
};
const char* ToString(DisconnectCause cause);

// A lobby: a name and a kind; the SQL kind lists rooms by a filter over
// their lobby properties.
struct TypedLobby {
  std::string name;
  bool sql = true;
};

// Who connects: the backend player id, and the backend session ticket that
// proves it. The ticket is a secret: never logged.
struct AuthValues {
  std::string userId;
  std::string token;
};

// The game's side of the service: every callback, on the main thread.
class RealtimeListener {
 public:
  virtual ~RealtimeListener() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  virtual void OnJoinedLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*rooms*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const RoomPlayer& /*player*/) {}
  virtual void OnPlayerLeftRoom(const RoomPlayer& /*player*/) {}
  // A remote call for a network view; the sender is the room's stamp.
  virtual void OnRpc(const RpcMessage& /*message*/) {}
  // The service refused an operation (a room change by a non-master, a call
  // outside a room) or could not list rooms.
  virtual void OnOperationRefused(int /*code*/, const std::string& /*message*/) {}
};

// The realtime multiplayer service. Every operation answers later, through
// the listener, on the main thread; operations are carried out in the order
// they were asked for.
//
// Access: one per engine, `RealtimeClient::Of(engine)`, made on first use (the
// in-process hub, LocalRealtimeClient) and destroyed with the engine;
// `Install` puts another in its place (the WebSocket rooms of
// perchline-server). Main thread only.
class RealtimeClient {
 public:
  virtual ~RealtimeClient() = default;

  // The one listener (the duel session); nullptr: none. It must outlive the
  // client or be taken away first.
  virtual void SetListener(RealtimeListener* listener) = 0;

  virtual void SetOfflineMode(bool offline) = 0;
  virtual bool offlineMode() const = 0;
  virtual void SetAuthValues(AuthValues auth) = 0;
  virtual void SetNickName(std::string name) = 0;
  // False when a connection is up or under way.
  virtual bool ConnectUsingSettings() = 0;
  virtual bool IsConnected() const = 0;
  virtual bool IsConnectedAndReady() const = 0;
  virtual bool InLobby() const = 0;
  virtual bool InRoom() const = 0;
  virtual bool IsMasterClient() const = 0;
  virtual void Disconnect() = 0;

  virtual void JoinLobby(const TypedLobby& lobby) = 0;
  // The rooms of the lobby whose listed properties pass `sqlFilter`.
  virtual void GetCustomRoomList(const TypedLobby& lobby, const std::string& sqlFilter) = 0;
  virtual void CreateRoom(const std::string& name, const RoomOptions& options, const TypedLobby& lobby) = 0;
  virtual void JoinRoom(const std::string& name) = 0;
  virtual void LeaveRoom(bool becomeInactive) = 0;

  // The room as this client last heard of it; nullptr outside a room.
  virtual const RoomState* currentRoom() const = 0;
  // This client's player number in its room; 0 outside one.
  virtual int localActor() const = 0;
  virtual std::string localUserId() const = 0;

  // Master only (others are refused).
  virtual void SetRoomOpen(bool open) = 0;
  virtual void SetRoomVisible(bool visible) = 0;
  virtual void SetEmptyRoomTtl(int milliseconds) = 0;
  virtual void CloseConnection(int actorNumber) = 0;
  virtual void DestroyAll() = 0;

  virtual void Rpc(int viewId, const std::string& method, RpcTarget target, std::vector<Value> args) = 0;

  // The connection is cut without a goodbye, as when the network goes: the
  // room hears this side went, this side hears it was disconnected.
  virtual void Drop() = 0;

  static RealtimeClient& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<RealtimeClient> client);
};

}  // namespace realtime
