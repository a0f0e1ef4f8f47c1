#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"
#include "platform/realtime/core/room_hub.h"
#include "platform/realtime/realtime_client.h"
#include "platform/realtime/room_client_base.h"

namespace realtime {

// The realtime service of a local run: a client of an in-process RoomHub.
// Players of one test share a hub. Each operation reaches the hub after the
// knobs' latency and each answer comes back after it again, in order.
//
// Knobs: offline (connecting fails), latency, fail the next room creation or
// join, and Drop (the connection is lost, as when the network goes).
class LocalRealtimeClient final : public RoomClientBase {
 public:
  // Says who an offered identity belongs to: the verified user id, or none
  // when it does not hold (the connection is refused).
  using Authenticator = std::function<std::optional<std::string>(const AuthValues&)>;

  // A client of its own hub, whose clock is the engine's real time.
  explicit LocalRealtimeClient(engine::Engine& engine);
  LocalRealtimeClient(engine::Engine& engine, std::shared_ptr<RoomHub> hub);
  ~LocalRealtimeClient() override;

  static LocalRealtimeClient& InstallOn(engine::Engine& engine);
  // A hub clocked by the engine's real time, to share between clients.
  static std::shared_ptr<RoomHub> MakeHub(engine::Engine& engine);

  // Without one, the user id offered is taken as it is.
  void SetAuthenticator(Authenticator authenticator) { authenticator_ = std::move(authenticator); }

  bool ConnectUsingSettings() override;
  void Disconnect() override;

  void JoinLobby(const TypedLobby& lobby) override;
  void GetCustomRoomList(const TypedLobby& lobby, const std::string& sqlFilter) override;
  void CreateRoom(const std::string& name, const RoomOptions& options, const TypedLobby& lobby) override;
  void JoinRoom(const std::string& name) override;
  void LeaveRoom(bool becomeInactive) override;


  void SetRoomOpen(bool open) override;
  void SetRoomVisible(bool visible) override;
  void SetEmptyRoomTtl(int milliseconds) override;
  void CloseConnection(int actorNumber) override;
  void DestroyAll() override;
  void Rpc(int viewId, const std::string& method, RpcTarget target, std::vector<Value> args) override;

  device::ServiceKnobs& knobs() { return knobs_; }
  void FailNextCreate() { failNextCreate_ = true; }
  void FailNextJoin() { failNextJoin_ = true; }
  void Drop() override;

  RoomHub& hub() { return *hub_; }
  // The hub itself, so another player can join the rooms this client plays in.
  const std::shared_ptr<RoomHub>& sharedHub() const { return hub_; }

 private:

  double Latency() const;
  // Runs `step` on the hub after the latency, unless the connection it was
  // asked on has gone by then.
  void ToHub(std::function<void(RoomHub&, RoomHub::ClientId)> step);
  void Deliver(const Event& event);
  void Lost(DisconnectCause cause) override;

  engine::Engine& engine_;
  std::shared_ptr<RoomHub> hub_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  Authenticator authenticator_;
  // Counts connections, so answers meant for an earlier one are dropped.
  uint64_t generation_ = 0;
  RoomHub::ClientId hubId_ = 0;
  bool failNextCreate_ = false;
  bool failNextJoin_ = false;
};

}  // namespace realtime
