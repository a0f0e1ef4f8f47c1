#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/realtime/core/realtime_types.h"

namespace realtime {

// The rooms of the realtime service: lobbies, two-player rooms, buffered
// remote calls. The in-process hub and perchline-server's WebSocket rooms
// both serve from it.
//
// A client is attached under the user id its caller has verified; every
// answer and every call it receives goes to its sink, inside the operation
// that caused it. The hub stamps each remote call with its sender's player
// number and refuses calls from clients that are not in a room, and room
// changes from clients that are not its master.
//
// Not thread-safe: its owner calls it from one thread.
class RoomHub {
 public:
  using ClientId = uint64_t;
  using Sink = std::function<void(const Event&)>;
  // Milliseconds of a steady clock; empty: the process's steady clock.
  using ClockMs = std::function<int64_t()>;

  // Bounds that keep one client from filling the hub.
  static constexpr size_t kMaxNameBytes = 128;
  static constexpr size_t kMaxRpcArgs = 8;
  static constexpr size_t kMaxTextBytes = 64 * 1024;
  // Every call is kept for later players: a whole duel's calls (at most a
  // few steps a second from each side over the longest match) fit many
  // times over, with the match data among them.
  static constexpr size_t kMaxBufferedCalls = 4096;
  static constexpr size_t kMaxBufferedBytes = 16 * 1024 * 1024;

  explicit RoomHub(ClockMs clock = {});
  ~RoomHub();
  RoomHub(const RoomHub&) = delete;
  RoomHub& operator=(const RoomHub&) = delete;

  ClientId Attach(std::string userId, Sink sink);
  // The client is gone without leaving (a dropped connection): its room is
  // closed and hidden, and the others in it are told it left.
  void Detach(ClientId client);
  bool attached(ClientId client) const;

  void ListRooms(ClientId client, const std::string& lobby, const std::string& filter);
  void CreateRoom(ClientId client, const std::string& name, const RoomOptions& options, const std::string& lobby);
  void JoinRoom(ClientId client, const std::string& name);
  void LeaveRoom(ClientId client);

  // Master only.
  void SetRoomFlags(ClientId client, std::optional<bool> open, std::optional<bool> visible,
                    std::optional<int> emptyRoomTtlMs);
  void CloseConnection(ClientId client, int actorNumber);
  // Forgets the room's buffered calls.
  void DestroyAll(ClientId client);

  // For kAllBuffered the sender's own copy is not sent back: its device runs
  // it at once.
  void Rpc(ClientId client, int viewId, const std::string& method, RpcTarget target, std::vector<Value> args);

  // Rooms alive now (empty ones past their lifetime are gone).
  size_t roomCount();

 private:
  struct Client;
  struct Room;

  int64_t Now() const;
  void Expire();
  Client* Find(ClientId client);
  Room* RoomOf(Client& client);
  void Refuse(Client& client, int code, std::string message);
  void Send(Client& client, const Event& event);
  void Broadcast(Room& room, const Event& event, ClientId except = 0);
  RoomState StateOf(const Room& room) const;
  void Remove(Client& client, Room& room, bool dropped);

  ClockMs clock_;
  ClientId nextClient_ = 1;
  std::map<ClientId, std::unique_ptr<Client>> clients_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
};

}  // namespace realtime
