#pragma once

// The other player of a duel, scripted by a test: it speaks the room
// protocol through a RealtimeClient of its own (any implementation: the
// in-process hub or the server's rooms) and records what the room tells it.
// Header-only; the duel tests share it.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/realtime/realtime_client.h"

namespace pvp::testing {

class ScriptedPeer final : public realtime::RealtimeListener {
 public:
  static constexpr int kViewId = 2;

  explicit ScriptedPeer(std::unique_ptr<realtime::RealtimeClient> client) : client_(std::move(client)) {
    client_->SetListener(this);
  }
  ~ScriptedPeer() override { client_->SetListener(nullptr); }

  realtime::RealtimeClient& client() { return *client_; }

  void Connect(std::string userId, std::string ticket) {
    client_->SetAuthValues(realtime::AuthValues{std::move(userId), std::move(ticket)});
    client_->SetNickName("Peer");
    client_->ConnectUsingSettings();
  }
  void CreateRoom(const std::string& name, int c0) {
    realtime::RoomOptions options;
    options.emptyRoomTtlMs = 3000;
    options.customProperties["C0"] = c0;
    options.lobbyProperties = {"C0"};
    client_->CreateRoom(name, options, realtime::TypedLobby{"rankLobby", true});
  }
  void JoinRoom(const std::string& name) { client_->JoinRoom(name); }
  void List(int min, int max) {
    lists.clear();
    client_->GetCustomRoomList(realtime::TypedLobby{"rankLobby", true},
                               "C0 BETWEEN " + std::to_string(min) + " AND " + std::to_string(max));
  }
  void Call(const std::string& method, std::vector<realtime::Value> args,
            realtime::RpcTarget target = realtime::RpcTarget::kAllBufferedViaServer, int viewId = kViewId) {
    client_->Rpc(viewId, method, target, std::move(args));
  }

  // Calls received with this method (the room's copies of its own included).
  std::vector<realtime::RpcMessage> Received(const std::string& method) const {
    std::vector<realtime::RpcMessage> out;
    for (const realtime::RpcMessage& m : rpcs) {
      if (m.method == method) out.push_back(m);
    }
    return out;
  }
  // Calls of this method that came from the other player.
  int FromOther(const std::string& method) const {
    int count = 0;
    for (const realtime::RpcMessage& m : rpcs) {
      if (m.method == method && m.senderActor != client_->localActor()) ++count;
    }
    return count;
  }

  bool connected = false;
  bool inRoom = false;
  bool created = false;
  int joinFailures = 0;
  int othersLeft = 0;
  std::optional<realtime::DisconnectCause> disconnected;
  std::vector<std::vector<realtime::RoomInfo>> lists;
  std::vector<realtime::RpcMessage> rpcs;

  void OnConnectedToMaster() override { connected = true; }
  void OnDisconnected(realtime::DisconnectCause cause) override {
    connected = false;
    inRoom = false;
    disconnected = cause;
  }
  void OnRoomListUpdate(const std::vector<realtime::RoomInfo>& rooms) override { lists.push_back(rooms); }
  void OnCreatedRoom() override { created = true; }
  void OnJoinedRoom() override { inRoom = true; }
  void OnJoinRoomFailed(int, const std::string&) override { ++joinFailures; }
  void OnLeftRoom() override { inRoom = false; }
  void OnPlayerLeftRoom(const realtime::RoomPlayer&) override { ++othersLeft; }
  void OnRpc(const realtime::RpcMessage& message) override { rpcs.push_back(message); }

 private:
  std::unique_ptr<realtime::RealtimeClient> client_;
};

}  // namespace pvp::testing
