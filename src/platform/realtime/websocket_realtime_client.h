#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/service_knobs.h"
#include "platform/realtime/core/room_wire.h"
#include "platform/realtime/realtime_client.h"
#include "platform/realtime/room_client_base.h"

namespace realtime {

// The realtime service of perchline-server: its WebSocket rooms on the
// backend's own port (platform/realtime/core/room_wire.h). One I/O thread
// per client carries the socket; every answer is handed to the main thread
// through Scheduler::Post, so callbacks run there, in the order the server
// sent them.
//
// Who connects is the backend session: the ticket source (the backend
// client's session) or else AuthValues::token; the id the game claims does
// not count. Plain ws is taken only for the loopback, like the backend
// client's http; an address that is not one fails each connect as
// kServerUnreachable.
class WebSocketRealtimeClient final : public RoomClientBase {
 public:
  using TicketSource = std::function<std::string()>;

  // `serverUrl` is the backend's address ("http://127.0.0.1:8780").
  WebSocketRealtimeClient(engine::Engine& engine, std::string serverUrl, TicketSource tickets = {});
  // Closes the socket and joins the I/O thread.
  ~WebSocketRealtimeClient() override;
  WebSocketRealtimeClient(const WebSocketRealtimeClient&) = delete;
  WebSocketRealtimeClient& operator=(const WebSocketRealtimeClient&) = delete;

  // The host and port of a loopback backend address; nothing for another.
  struct Endpoint {
    std::string host;
    std::string port;
  };
  static std::optional<Endpoint> RoomsEndpoint(std::string_view serverUrl);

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

  // A round trip that changes nothing: once the engine's scheduler is idle
  // again, everything the server sent this client before the ping reached it
  // has been handed to the main thread. Those who wait on another client's
  // call (tests) wait on this instead of on time.
  void Ping();

  // Offline: connecting fails as the network would.
  device::ServiceKnobs& knobs() { return knobs_; }
  void Drop() override;

 private:
  struct Io;
  struct Request;

  void Send(Request request);
  // On the main thread, for the connection of `generation`.
  void OnMessage(uint64_t generation, const wire::ServerMessage& message);
  void OnClosed(uint64_t generation);
  void Lost(DisconnectCause cause) override;
  void Reset();

  engine::Engine& engine_;
  std::optional<Endpoint> endpoint_;
  TicketSource tickets_;
  device::ServiceKnobs knobs_;
  // Counts connections, so what an earlier one sent is dropped.
  uint64_t generation_ = 0;
  uint64_t nextSeq_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<Io> io_;
};

}  // namespace realtime
