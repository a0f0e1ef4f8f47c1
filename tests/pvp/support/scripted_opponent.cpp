/*
 * Plays the second side of a duel against the running game, driven from two sides: Update counts
 * timers down in game seconds, and the realtime client's callbacks move the phase on. Search goes
 * through AskRooms to a joined or an opened room; the joiner draws the match data and sends it,
 * the creator takes it from the other side's call. Play begins once start calls for player ids 1
 * and 2 have both arrived. From then on BeginWave solves a level, PlayMove feeds the solver's
 * moves to the board, and Score turns them into combo totals sent to the room.
 */
#include "pvp/support/scripted_opponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "online/player_data.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/time.h"
#include "platform/realtime/local_realtime_client.h"
#include "pvp/ranking/rank_controller.h"
#include "shell/profile/use_profile.h"

namespace pvp::testing {

using realtime::RpcTarget;
using realtime::Value;

namespace {

// Stamped on each call sent from here, and OnRpc drops calls that carry another id, so both sides
// of the room must use the same number.
constexpr int kViewId = 2;
constexpr const char* kLobby = "rankLobby";
// Written for this account in MakeAccount and read for the other player in GameScore.
constexpr const char* kRecordKey = "DATA_NORMAL_PLAYER";
constexpr const char* kScoreStatistic = "PvPScore";
// Rungs up and down of the search window, as the game searches.
constexpr int kWindowRungs = 10;
// Waves in a row that may be passed by before one is played.
constexpr int kMaxSkips = 64;

// Steps the opponent in its engine's frames; outlived by nothing it points at.
class OpponentDriver final : public engine::Component {
 public:
  // Shared cell that the opponent's destructor sets to null, so a frame that still reaches the
  // driver finds nothing to step instead of a dangling pointer.
  std::shared_ptr<ScriptedOpponent*> owner;

 protected:
  void OnFrame() override {
    if (owner && *owner) (*owner)->Update(time().deltaTime());
  }
};

// The duel board lays out only these branch kinds.
bool OnDuelBoard(const puzzle::LevelConfig& config) {
  // Needs its own check, as all_of is true for an empty list and would let a level without
  // branches through.
  if (config.standConfig.empty()) return false;
  return std::all_of(config.standConfig.begin(), config.standConfig.end(), [](const puzzle::StandConfig& s) {
    return s.standData.type == puzzle::TypeStand::Slot_4 || s.standData.type == puzzle::TypeStand::Slot_5 ||
           s.standData.type == puzzle::TypeStand::Slot_6;
  });
}

realtime::TypedLobby Lobby() { return realtime::TypedLobby{kLobby, true}; }

}  // namespace

// The score has to be settled before MakeAccount, which writes it to the backend. The engine and
// the backend are held by reference and must outlive this object.
ScriptedOpponent::ScriptedOpponent(engine::Engine& engine, cloud::BackendCore& backend,
                                   std::unique_ptr<realtime::RealtimeClient> client, Options options)
    : engine_(engine), backend_(backend), client_(std::move(client)), options_(std::move(options)) {
  self_ = std::make_shared<ScriptedOpponent*>(this);
  client_->SetListener(this);
  score_ = options_.scorePvP.value_or(shell::UseProfile(engine_.prefs()).ScorePvP());
  MakeAccount();
}

std::unique_ptr<ScriptedOpponent> ScriptedOpponent::OnGameHub(engine::Engine& engine, cloud::BackendCore& backend,
                                                              Options options) {
  // The cast is the test for the in-process hub: any other kind of client gives null, and the
  // caller gets nullptr along with a test failure.
  auto* game = dynamic_cast<realtime::LocalRealtimeClient*>(&realtime::RealtimeClient::Of(engine));
  if (!game) {
    ADD_FAILURE() << "the game does not play on the in-process hub";
    return nullptr;
  }
  auto client = std::make_unique<realtime::LocalRealtimeClient>(engine, game->sharedHub());
  // The authenticator below captures this plain pointer, so the backend must stay alive as long as
  // the client may authenticate.
  cloud::BackendCore* core = &backend;
  // The rooms take the opponent only as the player its ticket names.
  client->SetAuthenticator([core](const realtime::AuthValues& auth) -> std::optional<std::string> {
    const std::string who = core->PlayerOf(auth.token);
    // An unknown ticket gives an empty id, and a ticket of one player shown under another's user
    // id is turned down as well.
    if (who.empty() || who != auth.userId) return std::nullopt;
    return who;
  });
  return std::make_unique<ScriptedOpponent>(engine, backend, std::move(client), std::move(options));
}

// Clears the shared cell first, so the driver can no longer reach this object, then removes the
// driver. The listener is unhooked while client_ still exists, since members are destroyed only
// after this body.
ScriptedOpponent::~ScriptedOpponent() {
  *self_ = nullptr;
  if (engine::Object* driver = driver_.get()) driver->Destroy();
  client_->SetListener(nullptr);
}

// Fills playerId_ and ticket_, which Search later authenticates with. After a failed login both
// stay empty and nothing is written to the backend.
void ScriptedOpponent::MakeAccount() {
  cloud::LoginWithCustomIdRequest login;
  login.customId = options_.customId;
  cloud::Reply<cloud::LoginResult> reply = backend_.LoginWithCustomId(login);
  if (!reply.ok()) {
    ADD_FAILURE() << "the opponent could not log in: " << reply.error.message;
    return;
  }
  playerId_ = reply.result->playerId;
  ticket_ = reply.result->sessionTicket;

  // Its main record as the game writes its own; what other players read of
  // it is the rules' public part (name, avatar, duel score).
  online::PlayerData record;
  record.namePlayer = options_.name;
  record.linkAvatar.clear();
  record.flagLink.clear();
  record.linkedId.clear();
  record.isLogin = false;
  record.idAvatarLocal = options_.avatarIndex;
  // The same score goes into this record, the statistic below and the C0 property of a room it
  // opens, so whichever one the game reads, it finds the same number.
  record.scorePVP = score_;
  cloud::UpdateUserDataRequest data;
  data.data[kRecordKey] = record.ToJson();
  data.permission = cloud::UserDataPermission::kPublic;
  EXPECT_TRUE(backend_.UpdateUserData(ticket_, data).ok()) << "the opponent's record was not written";
  cloud::UpdatePlayerStatisticsRequest statistics;
  statistics.statistics.push_back(cloud::StatisticUpdate{kScoreStatistic, score_});
  EXPECT_TRUE(backend_.UpdatePlayerStatistics(ticket_, statistics).ok()) << "the opponent's score was not posted";
  cloud::UpdateUserTitleDisplayNameRequest name;
  name.displayName = options_.name;
  EXPECT_TRUE(backend_.UpdateUserTitleDisplayName(ticket_, name).ok());
}

// A repeated call does nothing while the driver lives. The driver object survives scene loads, so
// the opponent keeps playing when the game changes scenes. Calling Update by hand as well would
// make its time run twice.
void ScriptedOpponent::AttachToFrames() {
  if (driver_) return;
  engine::Object* object = engine_.CreateObject("ScriptedOpponent");
  object->DontDestroyOnLoad();
  object->AddComponentWith<OpponentDriver>([this](OpponentDriver& d) { d.owner = self_; });
  driver_ = object->ref();
}

// Calls attempted outside a room are not counted, because Call drops them before recording.
int ScriptedOpponent::SentCount(const std::string& method) const {
  return static_cast<int>(std::count_if(sent_.begin(), sent_.end(), [&](const Sent& s) { return s.method == method; }));
}

// ---- the room ----

void ScriptedOpponent::Search() {
  phase_ = Phase::kSearching;
  joining_ = false;
  if (!client_->IsConnected()) {
    client_->SetAuthValues(realtime::AuthValues{playerId_, ticket_});
    client_->SetNickName(options_.name);
    client_->ConnectUsingSettings();
    // The list is asked once the connection is up (Update).
    relist_ = 0;
    return;
  }
  AskRooms();
}

void ScriptedOpponent::AskRooms() {
  // Stops the timer first; a path below that needs another try sets it again.
  relist_ = -1;
  if (phase_ != Phase::kSearching) return;
  if (!client_->IsConnectedAndReady() || client_->InRoom()) {
    // Not ready yet, or still in a room: tries again in a tenth of a second until the client can
    // take the request.
    relist_ = 0.1;
    return;
  }
  if (options_.role == Role::kCreator) {
    CreateRoom();
    return;
  }
  int min = 0;
  int max = 0;
  // The bounds come back through min and max. Without a ladder both stay 0, and the filter below
  // asks for C0 between 0 and 0.
  if (RankController* ranks = RankController::Instance()) ranks->GetFindRange(score_, min, max, kWindowRungs);
  client_->GetCustomRoomList(Lobby(), "C0 BETWEEN " + std::to_string(min) + " AND " + std::to_string(max));
}

void ScriptedOpponent::CreateRoom() {
  realtime::RoomOptions room;
  room.emptyRoomTtlMs = 3000;
  room.maxPlayers = 2;
  room.customProperties["C0"] = score_;
  // Puts C0 among the properties the lobby knows, which is what the search filter in AskRooms
  // compares.
  room.lobbyProperties = {"C0"};
  // OnJoinedRoom reads this flag to tell the creator from the joiner.
  joining_ = false;
  // A fresh name each time: an emptied room keeps its name for a while.
  client_->CreateRoom("opponent-" + playerId_ + "-" + std::to_string(++roomsOpened_), room, Lobby());
}

void ScriptedOpponent::OnConnectedToMaster() { client_->JoinLobby(Lobby()); }

void ScriptedOpponent::OnDisconnected(realtime::DisconnectCause cause) {
  engine::Log::Info(engine::Log::Line("Scripted opponent: disconnected (", realtime::ToString(cause), ")"));
  // A connection lost while searching leaves the phase alone; from a room onwards it ends the
  // match.
  if (phase_ != Phase::kIdle && phase_ != Phase::kSearching) End();
}

void ScriptedOpponent::OnRoomListUpdate(const std::vector<realtime::RoomInfo>& rooms) {
  if (phase_ != Phase::kSearching || client_->InRoom()) return;
  for (const realtime::RoomInfo& room : rooms) {
    // One player means a creator still waiting for an opponent. The first such room in the list is
    // taken.
    if (room.playerCount == 1) {
      joining_ = true;
      client_->JoinRoom(room.name);
      return;
    }
  }
  if (options_.role == Role::kAny) {
    CreateRoom();
  } else {
    relist_ = 1;
  }
}

void ScriptedOpponent::OnCreateRoomFailed(int code, const std::string& message) {
  ADD_FAILURE() << "the opponent could not open a room (" << code << "): " << message;
}

// The phase is still kSearching here, so the timer alone is enough to resume the search a second
// later.
void ScriptedOpponent::OnJoinRoomFailed(int code, const std::string&) {
  engine::Log::Info(engine::Log::Line("Scripted opponent: join refused (", code, "), searching again"));
  joining_ = false;
  relist_ = 1;
}

void ScriptedOpponent::OnJoinedRoom() {
  const realtime::RoomState* room = client_->currentRoom();
  // Not joining means the room is its own: it takes id 1 and waits for the other side's calls.
  if (!joining_) {
    duelPlayerId_ = 1;
    phase_ = Phase::kInRoom;
    return;
  }
  joining_ = false;
  if (!room || room->players.size() < 2) {
    // Its creator went on the way in: search on.
    client_->LeaveRoom(false);
    // The phase is still kSearching, so an OnLeftRoom brought on by leaving does not end the
    // match.
    relist_ = 1;
    return;
  }
  duelPlayerId_ = 2;
  phase_ = Phase::kInRoom;
  Call("StartLoadRPC", {}, RpcTarget::kAllBufferedViaServer);
  BuildAndSendMatchData();
}

void ScriptedOpponent::OnLeftRoom() {
  if (phase_ == Phase::kSearching) return;
  End();
}

void ScriptedOpponent::OnPlayerLeftRoom(const realtime::RoomPlayer&) {
  if (phase_ != Phase::kSearching) End();
}

// Tries three sources in turn: the score in the other player's record, the room's C0, and at last
// its own score, which puts both on the same rung.
int ScriptedOpponent::GameScore() const {
  const realtime::RoomState* room = client_->currentRoom();
  if (!room) return score_;
  // The popup's way: the other player's public main record.
  for (const realtime::RoomPlayer& player : room->players) {
    if (player.userId.empty() || player.userId == playerId_) continue;
    cloud::GetUserDataRequest ask;
    ask.playerId = player.userId;
    ask.keys = {kRecordKey};
    cloud::Reply<cloud::GetUserDataResult> reply = backend_.GetUserData(ticket_, ask);
    if (!reply.ok()) break;
    auto it = reply.result->data.find(kRecordKey);
    if (it == reply.result->data.end()) break;
    // Parsed without exceptions: a broken record comes back as a non-object, fails the check below
    // and falls through to C0.
    engine::Json record = engine::Json::parse(it->second.value, nullptr, false);
    if (record.is_object() && record.contains("scorePVP") && record["scorePVP"].is_number_integer()) {
      return record["scorePVP"].get<int>();
    }
    break;
  }
  // No record: the creator's score the room was opened with.
  auto c0 = room->properties.find("C0");
  return c0 != room->properties.end() ? c0->second : score_;
}

void ScriptedOpponent::BuildAndSendMatchData() {
  RankController* ranks = RankController::Instance();
  if (!ranks) {
    ADD_FAILURE() << "no ladder to draw the match's levels from";
    return;
  }
  const RankData* own = ranks->GetRankData(score_);
  const RankData* other = ranks->GetRankData(GameScore());
  if (!own || !other) {
    ADD_FAILURE() << "a duel score with no rung";
    return;
  }
  // The higher rung sets the match; equal rungs take the other player's.
  const RankData& matchRank = own->Key() > other->Key() ? *own : *other;
  // With keys 5 and 4 the levels come from the rung with key 5, whichever player holds it.
  data_ = BuildMatchData(*ranks, matchRank);
  // Goes to the other player only, so no copy comes back to move the phase; the lines below start
  // the loading countdown directly.
  Call("SyncLvConfigRPC", {data_->ToWireJson()}, RpcTarget::kOthersBuffered);
  loadLeft_ = options_.secondsToLoad;
  phase_ = Phase::kLoading;
}

void ScriptedOpponent::Call(const std::string& method, std::vector<Value> args, RpcTarget target) {
  if (!client_->InRoom()) return;
  // Recorded before the send, because the next line moves the arguments away.
  sent_.push_back(Sent{method, args});
  client_->Rpc(kViewId, method, target, std::move(args));
}

void ScriptedOpponent::OnRpc(const realtime::RpcMessage& m) {
  if (m.viewId != kViewId) return;
  // Calls sent to all come back to their sender too, so handlers that must react only to the game
  // check this.
  const bool own = m.senderActor == client_->localActor();
  auto intArg = [&](size_t i) { return i < m.args.size() && std::holds_alternative<int>(m.args[i]); };
  if (m.method == "StartLoadRPC") {
    if (duelPlayerId_ == 1) {
      client_->SetRoomVisible(false);
      phase_ = Phase::kInRoom;
    }
  } else if (m.method == "SyncLvConfigRPC") {
    // Only the creator takes match data, and only the first: once data_ is set, later copies are
    // ignored.
    if (own || duelPlayerId_ != 1 || data_ || m.args.empty() || !std::holds_alternative<std::string>(m.args[0])) return;
    std::string error;
    std::optional<PvP1vs1ResponseData> data = PvP1vs1ResponseData::FromWireJson(std::get<std::string>(m.args[0]), &error);
    if (!data || !data->ReloadLevels(engine_.resources())) {
      ADD_FAILURE() << "the game's match data does not read: " << error;
      return;
    }
    data_ = std::move(data);
    loadLeft_ = options_.secondsToLoad;
    phase_ = Phase::kLoading;
  } else if (m.method == "StartGameRPC") {
    if (!intArg(0)) return;
    const int id = std::get<int>(m.args[0]);
    // The id indexes started_, whose slot 0 is unused, so anything but 1 or 2 must stop here.
    if (id != 1 && id != 2) return;
    started_[id] = true;
    // The game's start may arrive while this side is still loading. It is then only noted, and
    // play begins when this side's own start call comes back from the room with the phase at
    // kStarted.
    if (started_[1] && started_[2] && phase_ == Phase::kStarted) {
      phase_ = Phase::kPlaying;
      matchClock_ = 0;
      total_ = 0;
      gameTotal_ = 0;
      wave_ = 0;
      BeginWave();
    }
  } else if (m.method == "SyncScoreFullRPC") {
    if (own || !intArg(0) || !intArg(1)) return;
    gameTotal_ = std::get<int>(m.args[1]);
    // A true third argument asks for an answer. The reply carries false, so two sides following
    // this rule do not answer each other forever.
    if (m.args.size() > 2 && std::holds_alternative<bool>(m.args[2]) && std::get<bool>(m.args[2])) SendTotal(false);
  } else if (m.method == "SurrenderRPC") {
    if (!own) End();
  } else if (m.method == "RpcErrorRPC") {
    if (!own) {
      ++refusals_;
      engine::Log::Warning("Scripted opponent: the game refused a call");
    }
  }
}

// ---- the match ----

void ScriptedOpponent::SurrenderNow() {
  if (phase_ == Phase::kOver || !client_->InRoom()) return;
  Call("SurrenderRPC", {duelPlayerId_}, RpcTarget::kAllBuffered);
  End();
}

// Keeps the match data, totals and steps, so a test can still read them after the match.
void ScriptedOpponent::End() {
  phase_ = Phase::kOver;
  board_.reset();
}

void ScriptedOpponent::Update(double seconds) {
  if (relist_ >= 0) {
    // Below zero the timer is off. A wait of 0.1 in steps of 0.016 seconds runs out on the seventh
    // step, at -0.012.
    relist_ -= seconds;
    if (relist_ < 0) AskRooms();
  }
  if (phase_ == Phase::kLoading && data_ && !neverStart_) {
    loadLeft_ -= seconds;
    if (loadLeft_ <= 0) {
      // Set before the call, since the start handler begins play only in this phase.
      phase_ = Phase::kStarted;
      Call("StartGameRPC", {duelPlayerId_}, RpcTarget::kAllBufferedViaServer);
    }
  }
  if (phase_ != Phase::kPlaying) return;
  matchClock_ += seconds;
  if (surrenderAt_ && matchClock_ >= *surrenderAt_) {
    surrenderAt_.reset();
    SurrenderNow();
    return;
  }
  if (dropAt_ && matchClock_ >= *dropAt_) {
    // Cleared before acting, so it fires once; the match is already over when the disconnect is
    // reported.
    dropAt_.reset();
    End();
    client_->Drop();
    return;
  }
  // The game's clock has run out: nothing more counts.
  if (data_ && matchClock_ >= data_->timeBattle) return;
  if (row_ >= 0) {
    window_ -= seconds;
    // The combo window has closed, so the next scoring move starts again from the first row.
    if (window_ <= 0) row_ = -1;
  }
  if (outOfWaves_) return;
  if (!board_) {
    waveIn_ -= seconds;
    if (waveIn_ <= 0) BeginWave();
    return;
  }
  // One move a frame at most: a pace above the frame rate plays at it.
  moveIn_ -= seconds;
  if (moveIn_ <= 0) {
    // Adds the pace instead of resetting to it, so overshoot is not lost: at 1.5 seconds a move
    // and steps of 0.4, the move falls at -0.1 and the next is due in 1.4.
    moveIn_ += options_.secondsPerMove;
    PlayMove();
  }
}

// Sets up the next playable wave. Waves passed by still advance wave_ but do not count in
// wavesCleared_.
void ScriptedOpponent::BeginWave() {
  for (int skipped = 0; skipped < kMaxSkips; ++skipped) {
    // Declared outside the branches because config may point into it until the board is built.
    std::optional<puzzle::LevelConfig> extra;
    const puzzle::LevelConfig* config = nullptr;
    if (data_ && wave_ < data_->listLevelPvPs.size()) {
      // Listed levels and moreWaves share one index: after three listed levels, the first extra
      // wave is asked for as 3.
      config = &data_->listLevelPvPs[wave_].levelConfig;
    } else if (moreWaves && (extra = moreWaves(wave_))) {
      config = &*extra;
    } else {
      engine::Log::Info(engine::Log::Line("Scripted opponent: no wave after ", wave_, ", stops scoring"));
      outOfWaves_ = true;
      return;
    }
    if (!OnDuelBoard(*config)) {
      engine::Log::Warning(engine::Log::Line("Scripted opponent: wave ", wave_, " has branches the board skips"));
      ++wave_;
      continue;
    }
    puzzle::ObstacleBoard board = puzzle::ObstacleBoard::FromLevel(*config);
    puzzle::SolveResult plan = puzzle::SolveBoard(board);
    if (plan.status != puzzle::SolveStatus::kSolved) {
      ADD_FAILURE() << "the solver found no win for wave " << wave_;
      ++wave_;
      continue;
    }
    board_ = std::move(board);
    // The moves were solved from this board's starting state, so they must be played in order from
    // the first one.
    plan_ = std::move(plan.moves);
    nextMove_ = 0;
    moveIn_ = options_.secondsPerMove;
    return;
  }
  outOfWaves_ = true;
}

void ScriptedOpponent::PlayMove() {
  if (!board_ || nextMove_ >= plan_.size()) return;
  const puzzle::SolverMove move = plan_[nextMove_++];
  const puzzle::ObstacleMoveResult result = board_->Move(static_cast<size_t>(move.from), static_cast<size_t>(move.to));
  // A refused or losing move means the rest of the plan no longer fits the board, so the wave is
  // given up uncleared and the next follows after the usual pause.
  if (result.check.outcome != puzzle::MoveOutcome::kAccepted || result.lost) {
    ADD_FAILURE() << "the solver's move " << nextMove_ << " of wave " << wave_ << " was not played";
    board_.reset();
    ++wave_;
    waveIn_ = options_.secondsBetweenWaves;
    return;
  }
  // Comes before the win check, so the move that clears the wave still scores.
  if (result.completed) Score();
  if (board_->IsWin()) {
    board_.reset();
    ++wave_;
    ++wavesCleared_;
    waveIn_ = options_.secondsBetweenWaves;
  }
}

void ScriptedOpponent::Score() {
  if (rows_.empty()) return;
  // Within the open window the climb goes on (the last row repeats);
  // after it, it starts again at the first row.
  row_ = row_ < 0 ? 0 : std::min(row_ + 1, static_cast<int>(rows_.size()) - 1);
  const ComboData& row = rows_[static_cast<size_t>(row_)];
  // Each step opens a fresh window with the length of the row just reached.
  window_ = row.timeSpace;
  total_ += row.score;
  steps_.push_back(row.score);
  SendTotal(false);
}

void ScriptedOpponent::SendTotal(bool isLoop) {
  // Sends the whole total, not the last step's points, so the latest call alone gives the current
  // score. Its own copy comes back and OnRpc ignores it.
  Call("SyncScoreFullRPC", {duelPlayerId_, total_, isLoop}, RpcTarget::kAllBufferedViaServer);
}

}  // namespace pvp::testing
