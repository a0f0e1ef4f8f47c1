/*
 * Runs the realtime service inside the process. An operation waits one latency in the reply queue,
 * then acts on a RoomHub that other clients may share; the events the hub raises wait one latency
 * more before they change this client's room state and reach the listener. Each delayed step
 * captures the connection number `generation_` and compares it when it runs, so whatever was still
 * under way when a connection ended does nothing to the next one. Connecting comes first: until it
 * succeeds, room operations are dropped.
 */
#include "platform/realtime/local_realtime_client.h"

#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace realtime {
namespace {

// Owns the engine's one client. It starts empty, so a client installed before the first `Of` is
// used as it is and no local one is made.
struct ClientSlot {
  explicit ClientSlot(engine::Engine&) {}
  std::unique_ptr<RealtimeClient> client;
};

}  // namespace

const char* ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::kNone: return "None";
    case DisconnectCause::kDisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::kServerUnreachable: return "ServerUnreachable";
    case DisconnectCause::kServerTimeout: return "ServerTimeout";
    case DisconnectCause::kDisconnectByServer: return "DisconnectByServerLogic";
    case DisconnectCause::kInvalidAuthentication: return "InvalidAuthentication";
  }
  // Reached only by a value outside the enum. Note that kDisconnectByServer prints as
  // "DisconnectByServerLogic", so the text is not always the enumerator's name.
  return "Unknown";
}

RealtimeClient& RealtimeClient::Of(engine::Engine& engine) {
  ClientSlot& slot = engine.Extension<ClientSlot>();
  if (!slot.client) slot.client = std::make_unique<LocalRealtimeClient>(engine);
  return *slot.client;
}

// The move destroys the client that was there, so a reference taken earlier from `Of` must not be
// used after this.
void RealtimeClient::Install(engine::Engine& engine, std::unique_ptr<RealtimeClient> client) {
  engine.Extension<ClientSlot>().client = std::move(client);
}

std::shared_ptr<RoomHub> LocalRealtimeClient::MakeHub(engine::Engine& engine) {
  engine::Engine* e = &engine;
  // Adding 0.5 before the cast rounds to the nearest millisecond: 1.2346 s gives 1234.6, then
  // 1235.1, then 1235. The clock holds a plain pointer, so the engine must still exist whenever
  // the hub reads the time.
  return std::make_shared<RoomHub>(
      [e] { return static_cast<int64_t>(e->time().realtimeSinceStartup() * 1000.0 + 0.5); });
}

LocalRealtimeClient::LocalRealtimeClient(engine::Engine& engine) : LocalRealtimeClient(engine, MakeHub(engine)) {}

LocalRealtimeClient::LocalRealtimeClient(engine::Engine& engine, std::shared_ptr<RoomHub> hub)
    : engine_(engine), hub_(std::move(hub)), replies_(engine.scheduler()) {}

// The hub may outlive this client when it is shared, and the callback given to `Attach` captures
// `this`, so the client has to be detached here.
LocalRealtimeClient::~LocalRealtimeClient() {
  if (hubId_) hub_->Detach(hubId_);
}

LocalRealtimeClient& LocalRealtimeClient::InstallOn(engine::Engine& engine) {
  auto client = std::make_unique<LocalRealtimeClient>(engine);
  LocalRealtimeClient& ref = *client;
  Install(engine, std::move(client));
  return ref;
}

double LocalRealtimeClient::Latency() const { return knobs_.latency(); }

// True means only that an attempt has begun. Its outcome, a refusal included, reaches the listener
// one latency later.
bool LocalRealtimeClient::ConnectUsingSettings() {
  if (state_ != State::kDisconnected) return false;
  state_ = State::kConnecting;
  const uint64_t generation = ++generation_;
  replies_.After(Latency(), [this, generation] {
    if (generation != generation_) return;
    // Read when the answer is due, so a knob turned during the wait still counts. While offline is
    // set, the one-time failure is not used up.
    if (knobs_.offline() || knobs_.TakeNextFailure()) {
      Lost(DisconnectCause::kServerUnreachable);
      return;
    }
    // The id the authenticator returns replaces the one offered, and the hub knows the player by
    // it.
    std::optional<std::string> who = authenticator_ ? authenticator_(auth_) : std::optional<std::string>(auth_.userId);
    if (!who) {
      Lost(DisconnectCause::kInvalidAuthentication);
      return;
    }
    userId_ = *who;
    // The event is copied into the delayed step, as the reference holds only for this call. With a
    // latency of 0.05, an operation acts on the hub at 0.05 and an event it raises there is
    // delivered at 0.1.
    hubId_ = hub_->Attach(userId_, [this, generation](const Event& event) {
      replies_.After(Latency(), [this, generation, event] {
        if (generation == generation_) Deliver(event);
      });
    });
    // Set before the callback, so the listener can already ask for a lobby or a room from inside
    // it.
    state_ = State::kConnected;
    if (listener_) listener_->OnConnectedToMaster();
  });
  return true;
}

// Detaches first and tells the listener last: by then the state is kDisconnected, so the callback
// may start a new connection at once.
void LocalRealtimeClient::Lost(DisconnectCause cause) {
  if (hubId_) hub_->Detach(hubId_);
  hubId_ = 0;
  ++generation_;
  state_ = State::kDisconnected;
  inLobby_ = false;
  room_.reset();
  actor_ = 0;
  if (listener_) listener_->OnDisconnected(cause);
}

void LocalRealtimeClient::Disconnect() {
  if (state_ == State::kDisconnected) return;
  if (hubId_) hub_->Detach(hubId_);
  hubId_ = 0;
  state_ = State::kDisconnected;
  inLobby_ = false;
  room_.reset();
  actor_ = 0;
  // The new number silences the old connection's replies and also guards this notice: if the game
  // connects again before the latency has passed, the notice is dropped.
  const uint64_t generation = ++generation_;
  replies_.After(Latency(), [this, generation] {
    if (generation == generation_ && listener_) listener_->OnDisconnected(DisconnectCause::kDisconnectByClientLogic);
  });
}

// Differs from `Disconnect` only in the cause reported. The hub is told at once in both, while the
// listener hears one latency later.
void LocalRealtimeClient::Drop() {
  if (state_ == State::kDisconnected) return;
  if (hubId_) hub_->Detach(hubId_);
  hubId_ = 0;
  state_ = State::kDisconnected;
  inLobby_ = false;
  room_.reset();
  actor_ = 0;
  const uint64_t generation = ++generation_;
  replies_.After(Latency(), [this, generation] {
    if (generation == generation_ && listener_) listener_->OnDisconnected(DisconnectCause::kServerTimeout);
  });
}

// Nothing is kept for a later connection: without one the step is dropped with a warning, and the
// listener is not told.
void LocalRealtimeClient::ToHub(std::function<void(RoomHub&, RoomHub::ClientId)> step) {
  if (state_ != State::kConnected) {
    engine::Log::Warning("Realtime: an operation without a connection is dropped");
    return;
  }
  const uint64_t generation = generation_;
  replies_.After(Latency(), [this, generation, step = std::move(step)] {
    if (generation != generation_ || !hubId_) return;
    step(*hub_, hubId_);
  });
}

void LocalRealtimeClient::JoinLobby(const TypedLobby& lobby) {
  if (state_ != State::kConnected) return;
  // One lobby per game: the name only says which the game means.
  (void)lobby;
  const uint64_t generation = generation_;
  // Nothing is asked of the hub, so the wait stands in for the way there and the way back.
  replies_.After(Latency() * 2, [this, generation] {
    if (generation != generation_) return;
    inLobby_ = true;
    if (listener_) listener_->OnJoinedLobby();
  });
}

void LocalRealtimeClient::GetCustomRoomList(const TypedLobby& lobby, const std::string& sqlFilter) {
  ToHub([name = lobby.name, sqlFilter](RoomHub& hub, RoomHub::ClientId id) { hub.ListRooms(id, name, sqlFilter); });
}

void LocalRealtimeClient::CreateRoom(const std::string& name, const RoomOptions& options, const TypedLobby& lobby) {
  // The knob is used up only while connected; otherwise it stays armed and the call falls through
  // to the warning in `ToHub`. The failing request never reaches the hub, so no room is made.
  if (failNextCreate_ && state_ == State::kConnected) {
    failNextCreate_ = false;
    const uint64_t generation = generation_;
    replies_.After(Latency() * 2, [this, generation] {
      if (generation == generation_ && listener_) {
        listener_->OnCreateRoomFailed(ReturnCode::kGameIdAlreadyExists, "creation failed (knob)");
      }
    });
    return;
  }
  ToHub([name, options, lobbyName = lobby.name](RoomHub& hub, RoomHub::ClientId id) {
    hub.CreateRoom(id, name, options, lobbyName);
  });
}

void LocalRealtimeClient::JoinRoom(const std::string& name) {
  // Works as the knob in `CreateRoom` does, but reports a full room.
  if (failNextJoin_ && state_ == State::kConnected) {
    failNextJoin_ = false;
    const uint64_t generation = generation_;
    replies_.After(Latency() * 2, [this, generation] {
      if (generation == generation_ && listener_) listener_->OnJoinRoomFailed(ReturnCode::kGameFull, "join failed (knob)");
    });
    return;
  }
  ToHub([name](RoomHub& hub, RoomHub::ClientId id) { hub.JoinRoom(id, name); });
}

void LocalRealtimeClient::LeaveRoom(bool /*becomeInactive*/) {
  ToHub([](RoomHub& hub, RoomHub::ClientId id) { hub.LeaveRoom(id); });
}

void LocalRealtimeClient::SetRoomOpen(bool open) {
  ToHub([open](RoomHub& hub, RoomHub::ClientId id) { hub.SetRoomFlags(id, open, std::nullopt, std::nullopt); });
}

void LocalRealtimeClient::SetRoomVisible(bool visible) {
  ToHub([visible](RoomHub& hub, RoomHub::ClientId id) { hub.SetRoomFlags(id, std::nullopt, visible, std::nullopt); });
}

void LocalRealtimeClient::SetEmptyRoomTtl(int milliseconds) {
  ToHub([milliseconds](RoomHub& hub, RoomHub::ClientId id) {
    hub.SetRoomFlags(id, std::nullopt, std::nullopt, milliseconds);
  });
}

void LocalRealtimeClient::CloseConnection(int actorNumber) {
  ToHub([actorNumber](RoomHub& hub, RoomHub::ClientId id) { hub.CloseConnection(id, actorNumber); });
}

void LocalRealtimeClient::DestroyAll() {
  ToHub([](RoomHub& hub, RoomHub::ClientId id) { hub.DestroyAll(id); });
}

void LocalRealtimeClient::Rpc(int viewId, const std::string& method, RpcTarget target, std::vector<Value> args) {
  // Decided before the send. Only kAllBuffered runs a copy here; with any other target this call
  // does not touch the listener.
  const bool runHere = target == RpcTarget::kAllBuffered && InRoom() && listener_;
  // Copied first, because `args` is moved into the step below and would be left without its
  // values.
  std::vector<Value> local = runHere ? args : std::vector<Value>{};
  // Sent before this device's copy runs: what that copy asks of the room
  // (leaving it, closing it) comes after the call itself.
  ToHub([viewId, method, target, args = std::move(args)](RoomHub& hub, RoomHub::ClientId id) mutable {
    hub.Rpc(id, viewId, method, target, std::move(args));
  });
  if (runHere) {
    // This device's copy runs at once, stamped as the room would stamp it.
    listener_->OnRpc(RpcMessage{viewId, method, actor_, std::move(local)});
  }
}

void LocalRealtimeClient::Deliver(const Event& event) { ApplyEvent(event); }

}  // namespace realtime
