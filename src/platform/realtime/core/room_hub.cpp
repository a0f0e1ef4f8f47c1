/*
 * Keeps clients and rooms in two maps and answers operations by calling client sinks before
 * returning. A client names its room by key and a room lists its members by id, so either side is
 * looked up when needed instead of being held by pointer. Operations taken on behalf of a client
 * start with that lookup and do nothing for an unknown id. No timer runs: empty rooms past their
 * lifetime are swept out when rooms are listed, created, joined or counted.
 */
#include "platform/realtime/core/room_hub.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/realtime/core/lobby_filter.h"

namespace realtime {

// The room name and the actor number are set together on entering and cleared together in Remove;
// the number means nothing outside that room.
struct RoomHub::Client {
  ClientId id = 0;
  std::string userId;
  Sink sink;
  std::string room;  // empty: in no room
  int actor = 0;
};

// Actor numbers start at 1 and only grow, so a number is not given out twice in one room and 0 can
// stand for no master, which is the state of an empty room.
struct RoomHub::Room {
  std::string name;
  std::string lobby;
  RoomOptions options;
  int nextActor = 1;
  int masterActor = 0;
  // In the order they entered.
  std::vector<ClientId> members;
  // Rpc appends, JoinRoom replays and DestroyAll clears. A sender's calls stay here after it
  // leaves.
  std::vector<RpcMessage> buffered;
  // What the kept calls weigh (as Rpc reckons a call).
  size_t bufferedBytes = 0;
  // Read only while members is empty. A new room gets its creator before it enters the map, so the
  // initial 0 is not used as a time.
  int64_t emptySince = 0;
};

RoomHub::RoomHub(ClockMs clock) : clock_(std::move(clock)) {}
RoomHub::~RoomHub() = default;

// The fallback clock is steady, so a change of the system time neither shortens nor extends the
// life of an empty room.
int64_t RoomHub::Now() const {
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A room emptied at 1000 with a lifetime of 5000 goes at the first sweep at 6000 or later; with a
// lifetime of 0 it goes at the next sweep. Occupied rooms stay whatever their age.
void RoomHub::Expire() {
  const int64_t now = Now();
  for (auto it = rooms_.begin(); it != rooms_.end();) {
    const Room& room = *it->second;
    if (room.members.empty() && now - room.emptySince >= room.options.emptyRoomTtlMs) {
      it = rooms_.erase(it);
    } else {
      ++it;
    }
  }
}

RoomHub::Client* RoomHub::Find(ClientId client) {
  auto it = clients_.find(client);
  return it == clients_.end() ? nullptr : it->second.get();
}

RoomHub::Room* RoomHub::RoomOf(Client& client) {
  if (client.room.empty()) return nullptr;
  auto it = rooms_.find(client.room);
  return it == rooms_.end() ? nullptr : it->second.get();
}

// The sink is empty once Detach has begun, and may be empty from the start; the event is then
// dropped.
void RoomHub::Send(Client& client, const Event& event) {
  if (client.sink) client.sink(event);
}

void RoomHub::Refuse(Client& client, int code, std::string message) {
  Event event;
  event.kind = Event::Kind::kRefused;
  event.code = code;
  event.message = std::move(message);
  Send(client, event);
}

// Client ids start at 1, so the default exception of 0 skips nobody. Each id is looked up at its
// turn, which passes over a client that an earlier sink detached.
void RoomHub::Broadcast(Room& room, const Event& event, ClientId except) {
  // A sink may act on the hub; walk a copy.
  const std::vector<ClientId> members = room.members;
  for (ClientId id : members) {
    if (id == except) continue;
    if (Client* c = Find(id)) Send(*c, event);
  }
}

// Builds a full copy, so an event stays valid however the room changes later. Players come in
// order of entry, with blank user ids unless the room publishes them.
RoomState RoomHub::StateOf(const Room& room) const {
  RoomState state;
  state.name = room.name;
  state.isOpen = room.options.isOpen;
  state.isVisible = room.options.isVisible;
  state.emptyRoomTtlMs = room.options.emptyRoomTtlMs;
  state.maxPlayers = room.options.maxPlayers;
  state.masterActor = room.masterActor;
  state.properties = room.options.customProperties;
  for (ClientId id : room.members) {
    auto it = clients_.find(id);
    if (it == clients_.end()) continue;
    const Client& c = *it->second;
    state.players.push_back(
        RoomPlayer{c.actor, room.options.publishUserId ? c.userId : std::string(), c.actor == room.masterActor});
  }
  return state;
}

RoomHub::ClientId RoomHub::Attach(std::string userId, Sink sink) {
  auto client = std::make_unique<Client>();
  client->id = nextClient_++;
  client->userId = std::move(userId);
  client->sink = std::move(sink);
  const ClientId id = client->id;
  clients_.emplace(id, std::move(client));
  return id;
}

bool RoomHub::attached(ClientId client) const { return clients_.count(client) != 0; }

// Remove still needs the client's number and user id, so the record is erased last, and by id.
void RoomHub::Detach(ClientId id) {
  Client* client = Find(id);
  if (!client) return;
  client->sink = nullptr;  // a gone client hears nothing more
  if (Room* room = RoomOf(*client)) Remove(*client, *room, /*dropped=*/true);
  clients_.erase(id);
}

void RoomHub::Remove(Client& client, Room& room, bool dropped) {
  // Taken before the client's fields are cleared: the others must learn who left, and isMaster
  // decides below whether the role passes on.
  RoomPlayer player{client.actor, room.options.publishUserId ? client.userId : std::string(),
                    client.actor == room.masterActor};
  room.members.erase(std::remove(room.members.begin(), room.members.end(), client.id), room.members.end());
  client.room.clear();
  client.actor = 0;
  if (dropped) {
    // The match of a side that vanished cannot go on: nobody new comes in.
    room.options.isOpen = false;
    room.options.isVisible = false;
  }
  // The room is not erased here. It keeps its calls and properties until Expire takes it, and
  // there is nobody left to tell.
  if (room.members.empty()) {
    room.emptySince = Now();
    room.masterActor = 0;
    return;
  }
  // The member present longest takes over before the state is built. If players 1, 2 and 3 are in
  // and master 1 leaves, the event shows player 1 as the old master and a room whose master is
  // already 2.
  if (player.isMaster) {
    if (Client* next = Find(room.members.front())) room.masterActor = next->actor;
  }
  Event left;
  left.kind = Event::Kind::kPlayerLeft;
  left.player = player;
  left.room = StateOf(room);
  Broadcast(room, left);
}

void RoomHub::ListRooms(ClientId id, const std::string& lobby, const std::string& filter) {
  Client* client = Find(id);
  if (!client) return;
  Expire();
  std::optional<LobbyFilter> parsed = LobbyFilter::Parse(filter);
  if (!parsed) {
    Event failed;
    failed.kind = Event::Kind::kRoomListFailed;
    failed.code = ReturnCode::kInvalidOperation;
    failed.message = "bad lobby filter";
    Send(*client, failed);
    return;
  }
  Event list;
  list.kind = Event::Kind::kRoomList;
  for (const auto& [name, room] : rooms_) {
    const RoomOptions& o = room->options;
    if (room->lobby != lobby || !o.isOpen || !o.isVisible) continue;
    if (static_cast<int>(room->members.size()) >= o.maxPlayers) continue;
    // A room matches only if it lists the property for the lobby and also has a value for it. With
    // "C0 BETWEEN 10 AND 20", a C0 of 15 that is not among lobbyProperties stays unlisted.
    if (std::find(o.lobbyProperties.begin(), o.lobbyProperties.end(), parsed->property) == o.lobbyProperties.end()) {
      continue;
    }
    auto value = o.customProperties.find(parsed->property);
    if (value == o.customProperties.end() || !parsed->Accepts(value->second)) continue;
    RoomInfo info{name, static_cast<int>(room->members.size()), o.maxPlayers, {}};
    // Only properties meant for the lobby are copied out; a listed key without a value is left
    // out.
    for (const std::string& key : o.lobbyProperties) {
      auto p = o.customProperties.find(key);
      if (p != o.customProperties.end()) info.properties[key] = p->second;
    }
    list.rooms.push_back(std::move(info));
  }
  Send(*client, list);
}

void RoomHub::CreateRoom(ClientId id, const std::string& name, const RoomOptions& options,
                         const std::string& lobby) {
  Client* client = Find(id);
  if (!client) return;
  // Sweeping first frees the name of a room whose lifetime is over.
  Expire();
  Event failed;
  failed.kind = Event::Kind::kCreateRoomFailed;
  // The first failing test decides the code. It starts as kOk, so an untouched code means that all
  // tests passed.
  if (!client->room.empty()) {
    failed.code = ReturnCode::kOperationNotAllowed;
    failed.message = "already in a room";
  } else if (name.empty() || name.size() > kMaxNameBytes || options.maxPlayers < 1) {
    failed.code = ReturnCode::kInvalidOperation;
    failed.message = "bad room";
  } else if (rooms_.count(name)) {
    failed.code = ReturnCode::kGameIdAlreadyExists;
    failed.message = "a room of that name exists";
  }
  if (failed.code != ReturnCode::kOk) {
    Send(*client, failed);
    return;
  }
  auto room = std::make_unique<Room>();
  room->name = name;
  room->lobby = lobby;
  room->options = options;
  room->options.emptyRoomTtlMs = std::max(0, options.emptyRoomTtlMs);
  // The creator takes number 1 and is master; the counter then stands at 2 for the next player.
  room->masterActor = room->nextActor;
  client->actor = room->nextActor++;
  client->room = name;
  room->members.push_back(client->id);
  // Moving the pointer into the map does not move the room itself, so this reference stays good.
  Room& ref = *room;
  rooms_.emplace(name, std::move(room));
  Event created;
  created.kind = Event::Kind::kCreatedRoom;
  created.room = StateOf(ref);
  // The creator gets its own user id here even when the room does not publish ids; the player list
  // in the state leaves it blank.
  created.player = RoomPlayer{client->actor, client->userId, true};
  Send(*client, created);
}

void RoomHub::JoinRoom(ClientId id, const std::string& name) {
  Client* client = Find(id);
  if (!client) return;
  Expire();
  Event failed;
  failed.kind = Event::Kind::kJoinRoomFailed;
  // Looked up after Expire, which could otherwise erase the room under this iterator.
  auto it = rooms_.find(name);
  if (!client->room.empty()) {
    failed.code = ReturnCode::kOperationNotAllowed;
    failed.message = "already in a room";
  } else if (it == rooms_.end()) {
    failed.code = ReturnCode::kGameDoesNotExist;
    failed.message = "no such room";
  } else if (!it->second->options.isOpen) {
    failed.code = ReturnCode::kGameClosed;
    failed.message = "room closed";
  } else if (static_cast<int>(it->second->members.size()) >= it->second->options.maxPlayers) {
    failed.code = ReturnCode::kGameFull;
    failed.message = "room full";
  }
  if (failed.code != ReturnCode::kOk) {
    Send(*client, failed);
    return;
  }
  Room& room = *it->second;
  client->actor = room.nextActor++;
  client->room = name;
  room.members.push_back(client->id);
  // The room had emptied but was still within its lifetime, so the first to come back becomes
  // master. Numbering goes on: after players 1 and 2 have left, this one is 3.
  if (room.masterActor == 0) room.masterActor = client->actor;
  Event joined;
  joined.kind = Event::Kind::kJoinedRoom;
  joined.room = StateOf(room);
  joined.player = RoomPlayer{client->actor, client->userId, client->actor == room.masterActor};
  // The joiner hears of the room first, then the others hear of the joiner, then the kept calls
  // follow, so no replayed call precedes the room it belongs to.
  Send(*client, joined);
  Event entered;
  entered.kind = Event::Kind::kPlayerEntered;
  entered.player = RoomPlayer{client->actor, room.options.publishUserId ? client->userId : std::string(),
                              client->actor == room.masterActor};
  entered.room = joined.room;
  Broadcast(room, entered, client->id);
  // The calls the room keeps, in the order it took them.
  const std::vector<RpcMessage> replay = room.buffered;
  for (const RpcMessage& message : replay) {
    // Looked up again for each call: the sink may have detached the client or left the room, and
    // the rest of the replay then stops.
    Client* again = Find(id);
    if (!again || again->room != name) break;
    Event call;
    call.kind = Event::Kind::kRpc;
    call.rpc = message;
    Send(*again, call);
  }
}

void RoomHub::LeaveRoom(ClientId id) {
  Client* client = Find(id);
  if (!client) return;
  Room* room = RoomOf(*client);
  if (!room) {
    Refuse(*client, ReturnCode::kOperationNotAllowed, "not in a room");
    return;
  }
  // Runs before the answer, so the client is already out of the room when it hears kLeftRoom and
  // may enter another from inside its sink.
  Remove(*client, *room, /*dropped=*/false);
  Event left;
  left.kind = Event::Kind::kLeftRoom;
  Send(*client, left);
}

// An absent value leaves that setting as it is. Every member hears the resulting state, the master
// included.
void RoomHub::SetRoomFlags(ClientId id, std::optional<bool> open, std::optional<bool> visible,
                           std::optional<int> emptyRoomTtlMs) {
  Client* client = Find(id);
  if (!client) return;
  Room* room = RoomOf(*client);
  if (!room || room->masterActor != client->actor) {
    Refuse(*client, ReturnCode::kOperationNotAllowed, "only the master changes the room");
    return;
  }
  if (open) room->options.isOpen = *open;
  if (visible) room->options.isVisible = *visible;
  if (emptyRoomTtlMs) room->options.emptyRoomTtlMs = std::max(0, *emptyRoomTtlMs);
  Event changed;
  changed.kind = Event::Kind::kRoomChanged;
  changed.room = StateOf(*room);
  Broadcast(*room, changed);
}

void RoomHub::CloseConnection(ClientId id, int actorNumber) {
  Client* client = Find(id);
  if (!client) return;
  Room* room = RoomOf(*client);
  if (!room || room->masterActor != client->actor) {
    Refuse(*client, ReturnCode::kOperationNotAllowed, "only the master closes connections");
    return;
  }
  // Closing oneself is ignored without an answer, as is a number that nobody in the room has.
  if (actorNumber == client->actor) return;
  for (ClientId member : room->members) {
    Client* target = Find(member);
    if (!target || target->actor != actorNumber) continue;
    Event closed;
    closed.kind = Event::Kind::kClosedByMaster;
    // Told while still a member. Its sink may leave the room at once, which is why the room is
    // looked up again before the removal.
    Send(*target, closed);
    // The target leaves as if it had gone, but the room stays as the master
    // set it.
    Room* again = RoomOf(*target);
    if (again) Remove(*target, *again, /*dropped=*/false);
    // Remove changes the member list being walked, so the loop must not go on.
    return;
  }
}

void RoomHub::DestroyAll(ClientId id) {
  Client* client = Find(id);
  if (!client) return;
  Room* room = RoomOf(*client);
  if (!room || room->masterActor != client->actor) {
    Refuse(*client, ReturnCode::kOperationNotAllowed, "only the master destroys the room's objects");
    return;
  }
  // No event is sent: only players who enter later notice, as they get no replay of the earlier
  // calls. The count and the byte total must be reset together.
  room->buffered.clear();
  room->bufferedBytes = 0;
}

void RoomHub::Rpc(ClientId id, int viewId, const std::string& method, RpcTarget target, std::vector<Value> args) {
  Client* client = Find(id);
  if (!client) return;
  Room* room = RoomOf(*client);
  if (!room) {
    Refuse(*client, ReturnCode::kOperationNotAllowed, "not in a room");
    return;
  }
  bool tooBig = method.empty() || method.size() > kMaxNameBytes || args.size() > kMaxRpcArgs;
  // Roughly what the call costs to keep: its texts and a word per part.
  size_t bytes = method.size() + 16 * (args.size() + 1);
  for (const Value& v : args) {
    if (const std::string* s = std::get_if<std::string>(&v)) {
      if (s->size() > kMaxTextBytes) tooBig = true;
      bytes += s->size();
    }
  }
  if (tooBig) {
    Refuse(*client, ReturnCode::kInvalidOperation, "call too large");
    return;
  }
  // A full buffer refuses the new call and keeps the old ones, since dropping one would leave a
  // gap in what later players replay. A refused call reaches nobody.
  if (room->buffered.size() >= kMaxBufferedCalls || room->bufferedBytes + bytes > kMaxBufferedBytes) {
    Refuse(*client, ReturnCode::kOperationNotAllowed, "the room keeps no more calls");
    return;
  }
  RpcMessage message{viewId, method, client->actor, std::move(args)};
  // Stored before it is sent, so a call that a sink makes during the broadcast is kept behind this
  // one.
  room->buffered.push_back(message);
  room->bufferedBytes += bytes;
  Event call;
  call.kind = Event::Kind::kRpc;
  call.rpc = std::move(message);
  // Only kAllBufferedViaServer sends the call back to its sender; the other two targets skip the
  // sender and look the same from here.
  Broadcast(*room, call, target == RpcTarget::kAllBufferedViaServer ? 0 : client->id);
}

// Sweeps first, so asking for the count can itself remove rooms.
size_t RoomHub::roomCount() {
  Expire();
  return rooms_.size();
}

}  // namespace realtime
