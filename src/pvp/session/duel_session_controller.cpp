/*
 * Runs a two-player duel over a realtime room: it connects, finds or opens a room, exchanges match
 * data, starts and scores, and closes the room at the end. Service callbacks update the
 * engine-wide SessionState, and steps that must wait join a queue drained by OnFrame, tagged with
 * a search or room visit so that outdated ones drop out. The joiner is player 2 and sends the
 * match data, which the room's creator, player 1, checks. IsPlaying falls from 2 to 0 as both
 * players start, and -100 marks a finished match. OnRpc checks incoming calls before a handler
 * acts on them.
 */
#include "pvp/session/duel_session_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "online/login_controller.h"
#include "platform/cloud/cloud_client.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "pvp/match/pvp1_controller.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/match/score_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace pvp {

using realtime::RpcTarget;
using realtime::Value;

namespace {

// The state hangs on the engine, not on the controller, so State() and the static queries work
// even when Singleton() is null.
struct SessionSlot {
  explicit SessionSlot(engine::Engine&) {}
  SessionState state;
};

// A peer's text as one short, printable log fragment.
std::string Printable(const std::string& text) {
  std::string out;
  // The cast is needed because isprint is undefined for negative values. A line break in the text
  // becomes '?', so "a\nb" is logged as "a?b" on one line.
  for (char c : text.substr(0, 40)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  return out;
}

// The arguments a call must carry, in order.
enum class Arg { kInt, kBool, kText };
// Count, order and exact type must all agree; an int is not taken for a bool. Handlers rely on
// this before they call std::get, which throws on the wrong type.
bool Matches(const std::vector<Value>& args, std::initializer_list<Arg> want) {
  if (args.size() != want.size()) return false;
  size_t i = 0;
  for (Arg a : want) {
    const Value& v = args[i++];
    if (a == Arg::kInt && !std::holds_alternative<int>(v)) return false;
    if (a == Arg::kBool && !std::holds_alternative<bool>(v)) return false;
    if (a == Arg::kText && !std::holds_alternative<std::string>(v)) return false;
  }
  return true;
}

}  // namespace

SessionState& DuelSessionController::State() { return engine::Engine::Current().Extension<SessionSlot>().state; }

DuelSessionController* DuelSessionController::Singleton() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<DuelSessionController>() : nullptr;
}

bool DuelSessionController::IsConnectToServer() { return State().IsConnectToServer; }
bool DuelSessionController::IsConnectedToMatch() { return State().IsConnectedToMatch; }

void DuelSessionController::Disconnect() {
  SessionState& s = State();
  // The flags are cleared first, so callers see a closed session even when no controller exists to
  // close the connection.
  s.IsConnectToServer = false;
  s.IsConnectedToMatch = false;
  if (DuelSessionController* session = Singleton()) session->client().Disconnect();
}

// Use this accessor instead of RealtimeClient::Of, as it also moves the listener when the service
// changes. OnFrame calls it each frame, so a replaced service is noticed without any other call.
realtime::RealtimeClient& DuelSessionController::client() const {
  realtime::RealtimeClient& c = realtime::RealtimeClient::Of(engine());
  // Another service may be installed after the root is made (the server's
  // rooms): the session listens to whichever is in place.
  if (&c != bound_) {
    c.SetListener(const_cast<DuelSessionController*>(this));
    bound_ = &c;
  }
  return c;
}

double DuelSessionController::Now() const { return engine().time().unscaledTime(); }

void DuelSessionController::OnCreated() {
  client();
  // A duel's combo steps travel to the opponent as totals.
  DuelSyncScore() = [](int value) {
    // Looks the session up at call time instead of capturing this, so the hook holds no pointer to
    // a controller that may be gone.
    if (DuelSessionController* session = Singleton()) session->SyncScore(value);
  };
}

void DuelSessionController::OnStarted() { State().IsConnectToServer = false; }

void DuelSessionController::OnRemoved() {
  // During shutdown there may be no current engine, and both the client and the hook are then left
  // alone.
  if (!engine::Engine::HasCurrent()) return;
  realtime::RealtimeClient::Of(engine()).SetListener(nullptr);
  DuelSyncScore() = nullptr;
}

// Queues run for the first frame on which ready holds. A nonzero search ties the step to that
// search number; 0 ties it to none.
void DuelSessionController::WaitUntil(std::function<bool()> ready, std::function<void()> run, uint64_t search) {
  pending_.push_back(Pending{std::move(ready), std::move(run), 0, search, 0, false});
}

void DuelSessionController::After(double seconds, std::function<void()> run, uint64_t search) {
  pending_.push_back(Pending{nullptr, std::move(run), seconds, search, 0, false});
}

// Ties the step to the current room visit, so leaving or losing the connection discards it. An
// ordered step also waits behind earlier ordered ones.
void DuelSessionController::InRoomUntil(std::function<bool()> ready, std::function<void()> run, bool ordered) {
  pending_.push_back(Pending{std::move(ready), std::move(run), 0, 0, roomVisit_, ordered});
}

// Keeps a call until the duel scene has its PvP1Controller. Score and start calls can arrive while
// that scene is still loading, and would otherwise act before there is a match to show them.
void DuelSessionController::Held(std::function<void()> run) {
  InRoomUntil([] { return PvP1Controller::Instance() != nullptr; }, std::move(run), /*ordered=*/true);
}

// A tag of 0 means not tied. For example, a step tagged with search 4 is stale once search_ is 5.
bool DuelSessionController::Stale(const Pending& p) const {
  return (p.search != 0 && p.search != search_) || (p.room != 0 && p.room != roomVisit_);
}

void DuelSessionController::OnFrame() {
  client();
  const double dt = engine().time().deltaTime();
  // In the order they were made; a held call never overtakes an earlier
  // one still held, so they replay in room order. What a step adds waits
  // for the next frame.
  std::vector<Pending> due;
  std::vector<Pending> keep;
  std::vector<Pending> current = std::move(pending_);
  pending_.clear();
  bool heldBack = false;
  for (Pending& p : current) {
    if (Stale(p)) continue;
    bool go;
    if (p.ready) {
      // The order of the test matters: once one ordered step is held, later ordered ones are not
      // even asked, while unordered steps still go ahead.
      go = !(p.ordered && heldBack) && p.ready();
      if (!go && p.ordered) heldBack = true;
    } else {
      // Time is taken off before the test, so a delay of 0 runs on the next OnFrame that sees it.
      p.delay -= dt;
      go = p.delay <= 0;
    }
    (go ? due : keep).push_back(std::move(p));
  }
  // Stored before the due steps run, so that whatever they queue is appended to pending_ instead
  // of being overwritten.
  pending_ = std::move(keep);
  for (Pending& p : due) {
    // Checked again because an earlier step of this same frame may have started a new search or
    // left the room.
    if (!Stale(p)) p.run();
  }
}

// ---- connection ----

void DuelSessionController::ConnectToServer(bool isForce) {
  SessionState& s = State();
  realtime::RealtimeClient& c = client();
  if (!c.IsConnected()) {
    // A forced call forgets an attempt still under way; an unforced one returns while such an
    // attempt is pending.
    if (isForce) s._isTrying = false;
    if (s._isTrying) return;
    s._isTrying = true;
    if (cloud::CloudClient::Of(engine()).isLoggedIn()) {
      ConnectWithSetting();
      return;
    }
    // Without a backend login there is no session ticket to present, so the login is renewed first
    // and the connection follows in its success callback.
    shell::GameController* root = shell::GameController::Instance();
    online::LoginController* login = root ? root->services.Find<online::LoginController>() : nullptr;
    if (!login) {
      engine::Log::Error("Duel session: no backend login to connect with");
      s._isTrying = false;
      return;
    }
    login->ReLoginPlayFab([this] { ConnectWithSetting(); },
                          [] {
                            engine::Log::Error("Duel session: the backend login failed");
                            // The attempt is over: the next search may try again.
                            State()._isTrying = false;
                          },
                          nullptr);
    return;
  }
  // Already connected: only the flag and the lobby are brought up to date. The lobby is not asked
  // for from inside a room.
  s.IsConnectToServer = true;
  if (!c.InLobby() && !c.InRoom() && c.IsConnectedAndReady()) c.JoinLobby(_rankLobbyType);
}

void DuelSessionController::ConnectWithSetting() {
  realtime::RealtimeClient& c = client();
  shell::UseProfile profile = shell::UseProfile::Current();
  c.SetOfflineMode(false);
  // The room service checks the ticket itself; the id alone proves nothing.
  c.SetAuthValues(realtime::AuthValues{profile.PlayFabId(), cloud::CloudClient::Of(engine()).sessionTicket()});
  c.SetNickName(profile.NamePlayer());
  // A connection that does not even start brings no callback to end the attempt here, so the flag
  // is released at once.
  if (!c.ConnectUsingSettings()) State()._isTrying = false;
}

void DuelSessionController::OnConnectedToMaster() {
  client().JoinLobby(_rankLobbyType);
  // The attempt has ended, so a later ConnectToServer may begin a new one.
  State()._isTrying = false;
}

void DuelSessionController::OnJoinedLobby() { HandleLobbyEntry(); }

void DuelSessionController::HandleLobbyEntry() {
  if (client().offlineMode()) return;
  SessionState& s = State();
  s.IsConnectToServer = true;
  // A search interrupted by a lost connection or a left room resumes here. It starts over under a
  // new search number, which makes its older queued steps stale.
  if (s.IsOnMatchMaking) RetryMatchMaking();
}

void DuelSessionController::OnDisconnected(realtime::DisconnectCause cause) {
  engine::Log::Warning(engine::Log::Line("Duel session: disconnected: ", realtime::ToString(cause)));
  SessionState& s = State();
  s.IsConnectToServer = false;
  s.IsConnectedToMatch = false;
  s._isTrying = false;
  // The answers to these requests may never come now. Left set, listAsked_ would block
  // FindRoomMatchMaking and roomAsked_ would hold back the wait in StartMatchmaking.
  listAsked_ = false;
  roomAsked_ = false;
  // Calls still held for the duel scene belong to the lost room and must not run in the next one.
  ++roomVisit_;
  // The room went with the connection: a match in play is lost.
  if (s.IsLoaded && s.IsPlaying == 0 && !s._isEndMatch) Surrender(true);
  // Reconnects after a second, unless this client closed the connection itself.
  if (cause != realtime::DisconnectCause::kDisconnectByClientLogic) {
    After(1, [this] { ConnectToServer(false); });
  }
}

// ---- search ----

void DuelSessionController::StartMatchmaking(int minRank, int maxRank) {
  SessionState& s = State();
  s._cacheMinRank = minRank;
  s._cacheMaxRank = maxRank;
  // Queued steps of earlier searches become stale with this number, so a restarted search does not
  // run beside the old one.
  const uint64_t search = ++search_;
  createFailures_ = 0;
  WaitUntil(
      [this] { return client().IsConnectedAndReady(); },
      [this, search, minRank, maxRank] {
        SessionState& st = State();
        // Counts the starts still awaited, one per player. HandleStartGame takes it to 1 and then
        // to 0, and 0 means the match is in play.
        st.IsPlaying = 2;
        // A new search: the last match's room no longer counts.
        st.IsConnectedToMatch = false;
        st._isSurrender = false;
        st.IsLoaded = false;
        st.IsOnMatchMaking = true;
        st._isEndMatch = false;
        PvP1Controller::State().data.reset();
        // Comes after the resets on purpose: with IsLoaded false and IsPlaying at 2, LeaveRoom
        // sends no surrender for the old match.
        if (client().InRoom()) LeaveRoom();
        ConnectToServer(false);
        // Leaving takes time, and a room request may still be unanswered; asking for the list
        // before both have settled could end in two rooms at once.
        WaitUntil([this] { return client().IsConnectedAndReady() && !client().InRoom() && !roomAsked_; },
                  [this, minRank, maxRank] { FindRoomMatchMaking(minRank, maxRank); }, search);
      },
      search);
}

void DuelSessionController::RetryMatchMaking() {
  const SessionState& s = State();
  StartMatchmaking(s._cacheMinRank, s._cacheMaxRank);
}

void DuelSessionController::StopMatchMaking() {
  State().IsOnMatchMaking = false;
  // Drops the queued retries and waits, which would otherwise carry the search on.
  ++search_;
  if (client().InRoom()) {
    DeleteRoom();
    LeaveRoom();
  }
}

void DuelSessionController::FindRoomMatchMaking(int min, int max) {
  SessionState& s = State();
  // One list request at a time; the flag falls when the list arrives, the service refuses or the
  // connection drops.
  if (!s.IsOnMatchMaking || listAsked_) return;
  s._connectRoom.clear();
  listAsked_ = true;
  // Matches rooms by their creator's duel score, which CreateRoom publishes under the same
  // property. With 100 and 200 the filter ends in "BETWEEN 100 AND 200", bounds included.
  client().GetCustomRoomList(_rankLobbyType,
                             std::string(kLobbyProperty) + " BETWEEN " + std::to_string(min) + " AND " + std::to_string(max));
}

void DuelSessionController::OnRoomListUpdate(const std::vector<realtime::RoomInfo>& rooms) {
  listAsked_ = false;
  SessionState& s = State();
  // A list can arrive after the search was stopped or a room was found, and is then ignored.
  if (!s.IsOnMatchMaking || roomAsked_ || client().InRoom()) return;
  for (const realtime::RoomInfo& room : rooms) {
    if (std::find(brokenRoom.begin(), brokenRoom.end(), room.name) != brokenRoom.end()) continue;
    // An empty room has no opponent in it, so its name is remembered and skipped in later lists.
    if (room.playerCount == 0) {
      brokenRoom.push_back(room.name);
      continue;
    }
    joinRetries_ = 0;
    JoinRoom(room.name);
    return;
  }
  // Nothing to join (none listed, or only rooms known broken): this player
  // opens the room, so broken rooms cannot hold the search up.
  CreateRoom(true);
}

void DuelSessionController::OnOperationRefused(int code, const std::string& message) {
  engine::Log::Warning(engine::Log::Line("Duel session: the room service refused (", code, "): ", Printable(message)));
  // Only a refusal while a list is awaited restarts the search; others are just logged.
  if (!listAsked_) return;
  // The list never came: ask again a little later.
  listAsked_ = false;
  if (State().IsOnMatchMaking) After(1, [this] { RetryMatchMaking(); }, search_);
}

void DuelSessionController::CreateRoom(bool isReset) {
  // The counter keeps names apart within one second: a first try at 03:04:05 ends in "03:04:050",
  // and a retry half a second later ends in "03:04:051".
  _roomIdentify = isReset ? 0 : _roomIdentify + 1;
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year(), now.month(), now.day(), now.hour(),
                now.minute(), now.second());
  realtime::RoomOptions options;
  options.isOpen = true;
  options.isVisible = true;
  options.emptyRoomTtlMs = kEmptyRoomTtlMs;
  options.maxPlayers = 2;
  options.publishUserId = true;
  // Both parts are needed: the value itself, and its listing among the lobby properties so that
  // the search filter can see it.
  options.customProperties[kLobbyProperty] = shell::UseProfile::Current().ScorePvP();
  options.lobbyProperties = {kLobbyProperty};
  // OnJoinedRoom also runs for the creator and reads this flag to tell the two roles apart.
  State()._isSelfJoinRoom = false;
  roomAsked_ = true;
  client().CreateRoom(std::string(stamp) + std::to_string(_roomIdentify), options, _rankLobbyType);
}

void DuelSessionController::OnCreatedRoom() {
  roomAsked_ = false;
  createFailures_ = 0;
  State()._isSelfJoinRoom = false;
}

void DuelSessionController::OnCreateRoomFailed(int code, const std::string& message) {
  roomAsked_ = false;
  engine::Log::Warning(engine::Log::Line("Duel session: room creation failed (", code, "): ", Printable(message)));
  // The counter runs over consecutive failures, as a created room or a new search sets it to 0.
  // With a limit of 3, the third failure would end the search.
  if (++createFailures_ >= kMaxCreateRetries) {
    GiveUpSearch();
    return;
  }
  const uint64_t search = search_;
  After(0.5, [this] { if (State().IsOnMatchMaking) CreateRoom(false); }, search);
}

void DuelSessionController::GiveUpSearch() {
  engine::Log::Error("Duel session: no room could be made; the search stops");
  State().IsOnMatchMaking = false;
  // Makes a retry still in the queue stale, so nothing reopens the search behind the message.
  ++search_;
  createFailures_ = 0;
  if (shell::ConfirmBox* box = shell::ConfirmBox::Setup()) {
    box->AddMessageYes(shell::LocalizedText("s_notification_lower"), shell::LocalizedText("s_create_match_failed"),
                       nullptr);
  }
}

void DuelSessionController::JoinRoom(const std::string& name) {
  SessionState& s = State();
  if (client().InRoom()) {
    s.IsConnectedToMatch = true;
    return;
  }
  // Set before the request because OnJoinedRoom reads it to make this player the joiner, player 2.
  s._isSelfJoinRoom = true;
  joiningRoom_ = name;
  roomAsked_ = true;
  client().JoinRoom(name);
}

void DuelSessionController::OnJoinRoomFailed(int code, const std::string& message) {
  roomAsked_ = false;
  SessionState& s = State();
  engine::Log::Warning(engine::Log::Line("Duel session: join failed (", code, "): ", Printable(message)));
  // A room that is gone cannot be retried. With a match loaded this counts as a loss; before that
  // CancelMatch takes over, which in the lobby scene simply searches again.
  if (code == realtime::ReturnCode::kGameDoesNotExist) {
    if (s.IsLoaded) {
      Surrender(true);
    } else {
      CancelMatch();
    }
    return;
  }
  s._isSelfJoinRoom = false;
  const std::string room = joiningRoom_;
  // The first try is not counted as a retry: with a limit of 3, failures one to three are tried
  // again and the fourth puts the room on the broken list.
  if (room.empty() || ++joinRetries_ > kMaxJoinRetries) {
    // The room keeps refusing: it is never tried again, the search goes on.
    if (!room.empty()) brokenRoom.push_back(room);
    joinRetries_ = 0;
    if (s.IsOnMatchMaking) After(1, [this] { RetryMatchMaking(); }, search_);
    return;
  }
  After(1, [this, room] { if (State().IsOnMatchMaking) JoinRoom(room); }, search_);
}

void DuelSessionController::OnJoinedRoom() {
  roomAsked_ = false;
  ++roomVisit_;
  SessionState& s = State();
  // Each visit starts with fresh limits: no starts counted, no match data taken, no error replies
  // used.
  guard_ = RoomGuard{};
  guard_.scoreClock = Now();
  startSent_ = false;
  const realtime::RoomState* room = client().currentRoom();
  // The search was stopped while the request was on its way and no match is loaded, so this room
  // is not wanted.
  if (!s.IsOnMatchMaking && !s.IsLoaded) {
    DeleteRoom();
    LeaveRoom();
    return;
  }
  if (s._isSelfJoinRoom) {
    // The joiner must find the creator inside. If not, the room is listed as broken and left;
    // IsOnMatchMaking stays true, so the next lobby entry searches again.
    if (!room || room->players.size() < 2) {
      if (room && std::find(brokenRoom.begin(), brokenRoom.end(), room->name) == brokenRoom.end()) {
        brokenRoom.push_back(room->name);
      }
      s._isSelfJoinRoom = false;
      LeaveRoom();
      return;
    }
    PvP1Controller::State().PlayerId = 2;
    StartLoad();
  } else {
    PvP1Controller::State().PlayerId = 1;
  }
  s._isSelfJoinRoom = false;
}

void DuelSessionController::StartLoad() {
  client().Rpc(kViewId, "StartLoadRPC", RpcTarget::kAllBufferedViaServer, {});
  if (!client().IsMasterClient()) {
    // The search cleared data, so a value here belongs to this match. The step is unordered and
    // tied to the visit: it neither waits behind held calls nor survives leaving the room.
    InRoomUntil([] { return PvP1Controller::State().data.has_value(); }, [this] { SyncLvConfig(); }, false);
  }
}

void DuelSessionController::SyncLvConfig() {
  const std::optional<PvP1vs1ResponseData>& data = PvP1Controller::State().data;
  if (!data || !client().InRoom()) return;
  client().Rpc(kViewId, "SyncLvConfigRPC", RpcTarget::kOthersBuffered, {data->ToWireJson()});
}

// ---- calls ----

int DuelSessionController::PlayerIdOf(int actor) const {
  const int own = PvP1Controller::State().PlayerId;
  if (actor == client().localActor()) return own;
  // The two ids add up to 3, so own id 1 gives 2 and own id 2 gives 1. Any other own id yields 0
  // for the peer, which the claimed check in OnRpc rejects.
  if (own == 1 || own == 2) return 3 - own;
  return 0;
}

void DuelSessionController::Refuse(const realtime::RpcMessage& message, const std::string& why) {
  engine::Log::Warning(engine::Log::Line("Duel session: call \"", Printable(message.method), "\" from player ",
                                         message.senderActor, " refused: ", why));
  // An error reply is never answered with another, or two devices could refuse each other without
  // end.
  if (message.method == kErrorReply || message.senderActor == client().localActor()) return;
  // The budget lasts one room visit and is shared: replies received in OnRpc use it up as well as
  // replies sent here.
  if (guard_.errorReplies >= kMaxErrorReplies || !client().InRoom()) return;
  ++guard_.errorReplies;
  client().Rpc(kViewId, kErrorReply, RpcTarget::kOthersBuffered, {Printable(message.method), why});
}

void DuelSessionController::OnRpc(const realtime::RpcMessage& m) {
  if (m.viewId != kViewId) {
    Refuse(m, "unknown view");
    return;
  }
  const realtime::RoomState* room = client().currentRoom();
  const bool fromSelf = m.senderActor == client().localActor();
  // The sender is settled before any argument is read; later checks compare claimed ids with this
  // one.
  if (!room || (!fromSelf && !room->Find(m.senderActor))) {
    Refuse(m, "not from a player of this room");
    return;
  }
  const int sender = PlayerIdOf(m.senderActor);
  // A player may speak only for itself: a message from player 2 that carries id 1 is refused.
  auto claimed = [&](int id) {
    if (id == sender && sender != 0) return true;
    Refuse(m, "player id is not the sender's");
    return false;
  };
  if (m.method == "StartLoadRPC") {
    if (!Matches(m.args, {})) return Refuse(m, "wrong arguments");
    if (sender != 2) return Refuse(m, "only the joiner starts the load");
    HandleStartLoad();
  } else if (m.method == "SyncLvConfigRPC") {
    if (!Matches(m.args, {Arg::kText})) return Refuse(m, "wrong arguments");
    if (fromSelf || sender != 2) return Refuse(m, "match data comes from the joiner only");
    // Set only once data was accepted, so a refused package can still be followed by a good one,
    // but a running match cannot have its waves replaced.
    if (guard_.dataTaken) return Refuse(m, "match data already taken");
    HandleSyncLvConfig(std::get<std::string>(m.args[0]));
  } else if (m.method == "StartGameRPC") {
    if (!Matches(m.args, {Arg::kInt})) return Refuse(m, "wrong arguments");
    const int id = std::get<int>(m.args[0]);
    if (!claimed(id)) return;
    // A repeated start would lower IsPlaying a second time and reach 0 with just one player ready.
    if (guard_.started[id]) return Refuse(m, "this player has already started");
    guard_.started[id] = true;
    Held([this, id] { HandleStartGame(id); });
  } else if (m.method == "SyncScoreFullRPC") {
    if (!Matches(m.args, {Arg::kInt, Arg::kInt, Arg::kBool})) return Refuse(m, "wrong arguments");
    const int id = std::get<int>(m.args[0]);
    if (!claimed(id)) return;
    const int total = std::get<int>(m.args[1]);
    const bool isLoop = std::get<bool>(m.args[2]);
    Held([this, id, total, isLoop] { HandleSyncScoreFull(id, total, isLoop); });
  } else if (m.method == "SyncScoreRPC") {
    if (!Matches(m.args, {Arg::kInt, Arg::kInt})) return Refuse(m, "wrong arguments");
    const int id = std::get<int>(m.args[0]);
    if (!claimed(id)) return;
    const int delta = std::get<int>(m.args[1]);
    Held([this, id, delta] { HandleSyncScore(id, delta); });
  } else if (m.method == "SurrenderRPC") {
    if (!Matches(m.args, {Arg::kInt})) return Refuse(m, "wrong arguments");
    const int id = std::get<int>(m.args[0]);
    if (!claimed(id)) return;
    if (fromSelf) {
      // This device's copy runs inside the send; what it does to the room
      // (closing, leaving) waits a frame so the call itself goes out first,
      // whichever service carries it.
      After(0, [this, id] { HandleSurrender(id); });
    } else {
      HandleSurrender(id);
    }
  } else if (m.method == kErrorReply) {
    // Received replies are logged up to the shared limit and then ignored in silence.
    if (!fromSelf && guard_.errorReplies < kMaxErrorReplies) {
      ++guard_.errorReplies;
      engine::Log::Warning("Duel session: the other player refused a call of ours");
    }
  } else {
    Refuse(m, "unknown call");
  }
}

void DuelSessionController::HandleStartLoad() {
  SessionState& s = State();
  // Only the room's master hides it, so that no further search lists a room whose match is set.
  if (client().IsMasterClient()) client().SetRoomVisible(false);
  s.IsOnMatchMaking = false;
  s.IsConnectedToMatch = true;
}

void DuelSessionController::HandleSyncLvConfig(const std::string& json) {
  realtime::RpcMessage as{kViewId, "SyncLvConfigRPC", 0, {}};
  std::string error;
  // Works on a local copy and hands it to the shared state at the very end; a refusal at any check
  // leaves State().data as it was.
  std::optional<PvP1vs1ResponseData> data = PvP1vs1ResponseData::FromWireJson(json, &error);
  if (!data) return Refuse(as, "match data: " + error);
  const RankController* ranks = RankController::Instance();
  if (!ranks) return Refuse(as, "match data: no ladder to check it against");
  if (data->listLevelPvPs.empty()) return Refuse(as, "match data: no waves");
  // The length must be a whole number the ladder knows: 90.5 rounds to 91, differs from the
  // original and is refused.
  const float whole = std::round(data->timeBattle);
  if (whole != data->timeBattle || !ranks->IsMatchLength(static_cast<int>(whole))) {
    return Refuse(as, "match data: not a match length of the ladder");
  }
  for (const LevelConfigWithID& wave : data->listLevelPvPs) {
    bool inRange = false;
    // A level passes if it lies in the ranges of at least one rank, not necessarily of the
    // players' own.
    for (const LevelDataRank& d : ranks->table.lsDataRank) inRange = inRange || ranks->InLevelRanges(d.rankType, wave.level);
    if (!inRange) return Refuse(as, "match data: a level outside the duel levels");
  }
  if (!data->ReloadLevels(engine().resources())) return Refuse(as, "match data: a level that does not read");
  guard_.dataTaken = true;
  PvP1Controller::State().data = std::move(*data);
}

void DuelSessionController::HandleStartGame(int playerId) {
  engine::Log::Info(engine::Log::Line("StartGameRPC: ", playerId));
  MatchState& match = PvP1Controller::State();
  if (PvP1Controller* controller = PvP1Controller::Instance()) {
    if (ScoreMatchUI* bar = controller->scoreMatchUI()) {
      bar->AddScoreMe(0, 0);
      bar->AddScoreEnemy(0, 0);
    }
  }
  match.MyScore = 0;
  match.OppScore = 0;
  // Restarts the time base for MaxReachableTotal along with the scores, so the waiting time before
  // the second start earns no allowance.
  guard_.scoreClock = Now();
  // Goes from 2 to 1 for the first player and to 0 for the second; each player is let through once
  // by guard_.started.
  State().IsPlaying -= 1;
}

int DuelSessionController::MaxReachableTotal() const {
  int best = 0;
  for (const ComboData& row : DefaultComboRows()) best = std::max(best, row.score);
  // The slack is added to the elapsed time, so a total arriving right after the start has some
  // room too.
  const double seconds = std::max(0.0, Now() - guard_.scoreClock) + kScoreSlackSeconds;
  // With a best combo score of 10, 5 steps a second and 12 seconds including slack, the limit
  // would be 10 * 5 * 12 = 600.
  const double bound = static_cast<double>(best) * kMaxStepsPerSecond * seconds;
  // Capped before the conversion, since a long wait could push the product past what an int holds.
  return bound >= 1e9 ? 1'000'000'000 : static_cast<int>(bound);
}

void DuelSessionController::HandleSyncScoreFull(int playerId, int total, bool isLoop) {
  // The call also comes back to its own sender, whose total must not be taken for the opponent's.
  if (playerId == PvP1Controller::State().PlayerId) return;
  if (!SetOppTotal(total, "SyncScoreFullRPC")) return;
  // Answers with this player's own total and passes false, so the exchange ends after one reply.
  if (isLoop) SyncScoreFull(false);
}

void DuelSessionController::HandleSyncScore(int playerId, int delta) {
  MatchState& match = PvP1Controller::State();
  if (playerId == match.PlayerId) return;
  // Widened before adding: 1,000,000,000 plus a delta of 2,000,000,000 does not fit an int, but in
  // 64 bits it reaches the limit check intact.
  SetOppTotal(static_cast<int64_t>(match.OppScore) + delta, "SyncScoreRPC");
}

bool DuelSessionController::SetOppTotal(int64_t total, const char* method) {
  // Both bounds also guarantee that the cast to int below loses nothing. A refused total leaves
  // the score and the bar unchanged.
  if (total < 0 || total > MaxReachableTotal()) {
    Refuse(realtime::RpcMessage{kViewId, method, 0, {}}, "a total no play can reach");
    return false;
  }
  MatchState& match = PvP1Controller::State();
  match.OppScore = static_cast<int>(total);
  if (PvP1Controller* controller = PvP1Controller::Instance()) {
    if (ScoreMatchUI* bar = controller->scoreMatchUI()) bar->AddScoreEnemy(match.OppScore, match.MyScore);
  }
  return true;
}

void DuelSessionController::HandleSurrender(int playerId) {
  State()._isSurrender = true;
  MatchState& match = PvP1Controller::State();
  // The outcome has already been decided, so no second result is shown and only the room is
  // closed.
  if (match.stateMatch == StateMatch::End) {
    EndMatch();
    return;
  }
  if (playerId == match.PlayerId) {
    PvP1Controller::LoseHandle(false, nullptr, false);
  } else {
    PvP1Controller::WinHandle(true);
  }
}

void DuelSessionController::SyncScore(int val) {
  MatchState& match = PvP1Controller::State();
  if (PvP1Controller* controller = PvP1Controller::Instance()) {
    // Adds val by hand because MyScore is raised only afterwards; moving that line up would count
    // the step twice on the bar.
    if (ScoreMatchUI* bar = controller->scoreMatchUI()) bar->AddScoreMe(match.MyScore + val, match.OppScore);
  }
  match.MyScore += val;
  if (State().IsConnectedToMatch) {
    // Sends the total instead of the step, so a later message corrects the opponent's view
    // whatever became of an earlier one.
    client().Rpc(kViewId, "SyncScoreFullRPC", RpcTarget::kAllBufferedViaServer, {match.PlayerId, match.MyScore, false});
  }
}

void DuelSessionController::SyncScoreFull(bool isLoop) {
  const SessionState& s = State();
  if (!s.IsConnectToServer || !s.IsConnectedToMatch) return;
  const MatchState& match = PvP1Controller::State();
  client().Rpc(kViewId, "SyncScoreFullRPC", RpcTarget::kAllBufferedViaServer, {match.PlayerId, match.MyScore, isLoop});
}

void DuelSessionController::StartGame() {
  // Ignored once both have started or the match is over, and sent once per room visit;
  // OnJoinedRoom clears startSent_.
  if (State().IsPlaying <= 0 || startSent_ || !client().InRoom()) return;
  startSent_ = true;
  client().Rpc(kViewId, "StartGameRPC", RpcTarget::kAllBufferedViaServer, {PvP1Controller::State().PlayerId});
}

void DuelSessionController::Surrender(bool isOffline) {
  SessionState& s = State();
  // The flag makes the loss happen once, although LeaveRoom, OnLeftRoom and OnDisconnected can
  // each ask for it for the same match.
  if (s._isSurrender) return;
  s._isSurrender = true;
  // With no room to send through, the loss is handled on this device alone. Otherwise the call
  // goes to both, and each side draws its result from HandleSurrender.
  if (isOffline || !client().InRoom()) {
    PvP1Controller::LoseHandle(false, nullptr, true);
    return;
  }
  client().Rpc(kViewId, "SurrenderRPC", RpcTarget::kAllBuffered, {PvP1Controller::State().PlayerId});
}

// ---- ending ----

void DuelSessionController::EndMatch() {
  SessionState& s = State();
  if (!s._isEndMatch) {
    // -100 lies outside the range LeaveRoom tests, so closing a finished match does not send a
    // surrender.
    s.IsPlaying = -100;
    s._isSurrender = true;
  }
  DeleteRoom();
  LeaveRoom();
}

void DuelSessionController::DeleteRoom() {
  realtime::RealtimeClient& c = client();
  if (!c.InRoom() || !c.IsMasterClient()) return;
  if (const realtime::RoomState* room = c.currentRoom()) {
    // The numbers are gathered first because closing a connection may change the player list
    // during the loop.
    std::vector<int> others;
    for (const realtime::RoomPlayer& p : room->players) {
      if (p.actorNumber != room->masterActor) others.push_back(p.actorNumber);
    }
    for (int actor : others) c.CloseConnection(actor);
  }
  // Closed and hidden, the room takes no new player while it is being emptied.
  c.SetRoomOpen(false);
  c.SetRoomVisible(false);
  c.SetEmptyRoomTtl(1);
  c.DestroyAll();
}

void DuelSessionController::LeaveRoom() {
  realtime::RealtimeClient& c = client();
  if (!c.InRoom()) {
    engine::Log::Error("Duel session: leaving a room while in none");
    return;
  }
  SessionState& s = State();
  // No match was loaded, so nothing is worth keeping in the room; for a loaded one, EndMatch calls
  // DeleteRoom itself.
  if (!s.IsLoaded) DeleteRoom();
  if (!s._isEndMatch) {
    // From 0 down to -99 the match is in play and leaving gives it up; 1 or 2 means it had not
    // begun, and -100 that it is over. The surrender must go out before the room is left.
    if (s.IsPlaying >= -99 && s.IsPlaying <= 0 && s.IsLoaded) Surrender(false);
    if (s.IsLoaded && s.IsPlaying <= 0) s._isEndMatch = true;
  }
  c.LeaveRoom(true);
}

void DuelSessionController::OnLeftRoom() {
  // Invalidates calls still held for the room just left.
  ++roomVisit_;
  SessionState& s = State();
  if (s.IsPlaying == -100) ClearSavedRoom();
  // Covers a room lost in mid-match without a surrender. If LeaveRoom already sent one,
  // _isSurrender turns this into a no-op.
  if (s.IsLoaded && s.IsPlaying == 0) Surrender(true);
}

void DuelSessionController::OnPlayerLeftRoom(const realtime::RoomPlayer& /*player*/) {
  const SessionState& s = State();
  // The remaining player wins only while the match is in play with Timer above 3; at 3 or below,
  // the departure decides nothing here.
  if (s.IsLoaded && s.IsPlaying == 0 && PvP1Controller::State().Timer > 3 && !s._isEndMatch) {
    PvP1Controller::WinHandle(true);
  }
}

void DuelSessionController::CancelMatch() {
  engine::Log::Info("Duel session: CancelMatch");
  SessionState& s = State();
  // In the lobby scene there is no duel to close, so the search just starts over without a
  // message.
  if (engine().scenes().activeScene() == shell::SceneName::HOME_SCENE_PVP) {
    ClearSavedRoom();
    RetryMatchMaking();
    return;
  }
  if (PvP1Controller* controller = PvP1Controller::Instance()) controller->CancelMatch();
  if (s.IsLoaded) {
    // Has to precede the LeaveRoom below, which would otherwise treat a match in play as given up
    // and send a surrender.
    s.IsPlaying = -100;
    s._isReconnect = false;
    s.IsConnectedToMatch = false;
    s.IsOnMatchMaking = false;
  }
  if (shell::ConfirmBox* box = shell::ConfirmBox::Setup()) {
    box->AddMessageYes(shell::LocalizedText("s_notification_lower"), shell::LocalizedText("s_create_match_failed"),
                       [box] {
                         if (shell::GameController* root = shell::GameController::Instance()) {
                           root->modeGame = shell::ModeGame::Campaign;
                           root->LoadScene(shell::SceneName::HOME_SCENE_PVP);
                         }
                         box->Close();
                       });
  }
  ClearSavedRoom();
  if (client().InRoom()) LeaveRoom();
}

void DuelSessionController::SavedRoom() {
  const realtime::RoomState* room = client().currentRoom();
  // Outside a room this stores an empty name, the same as ClearSavedRoom does.
  const std::string name = room ? room->name : std::string();
  State()._connectRoom = name;
  shell::VersionedPrefs prefs(engine().prefs());
  prefs.SetString(PvPConfigController::kCurrentRoomKey, name);
  prefs.Save();
}

void DuelSessionController::ClearSavedRoom() {
  State()._connectRoom.clear();
  shell::VersionedPrefs prefs(engine().prefs());
  // The key is kept with an empty value instead of being removed.
  prefs.SetString(PvPConfigController::kCurrentRoomKey, "");
  prefs.Save();
}

std::optional<std::string> DuelSessionController::GetEnemyID() const {
  realtime::RealtimeClient& c = client();
  const realtime::RoomState* room = c.currentRoom();
  if (!c.IsConnected() || !room) return std::nullopt;
  const std::string own = c.localUserId();
  for (const realtime::RoomPlayer& p : room->players) {
    // Returns the first player whose user id differs from the local one. The ids are there to
    // compare because CreateRoom sets publishUserId; alone in the room, the result is empty.
    if (p.userId != own) return p.userId;
  }
  return std::nullopt;
}

}  // namespace pvp
