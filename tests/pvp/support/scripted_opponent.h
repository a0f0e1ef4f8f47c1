#pragma once

// A second player of a duel, played by the test: an account of its own in the
// backend with a public main record and a duel score, it finds the game's
// room (or opens one) by the same "C0" window, builds or takes the match
// data, announces its start and plays each wave by the solver's moves at a
// human pace, sending its combo totals as the game's session does.
//
// Everything runs in game time from the engine's frames: no threads, no
// sleeps. Either call Update(dt) yourself or AttachToFrames() once, which
// steps it in every frame of the engine it was made on.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/realtime/realtime_client.h"
#include "puzzle/model/board_obstacles.h"
#include "puzzle/model/board_solver.h"
#include "pvp/match/score_controller.h"
#include "pvp/session/pvp1vs1_response_data.h"

namespace cloud {
class BackendCore;
}
namespace engine {
class Engine;
}

namespace pvp::testing {

class ScriptedOpponent final : public realtime::RealtimeListener {
 public:
  // Which side of the room it takes.
  enum class Role {
    // As the game does: joins a waiting room in its window, else opens one.
    kAny,
    // Joins a waiting room, asking again every second until one is there.
    kJoiner,
    // Opens a room and waits for the game to join.
    kCreator,
  };
  enum class Phase { kIdle, kSearching, kInRoom, kLoading, kStarted, kPlaying, kOver };

  struct Options {
    std::string customId = "scripted-opponent";
    std::string name = "Robin";
    int avatarIndex = 3;
    // Its duel score; none: the game player's own (so the same rung).
    std::optional<int> scorePvP;
    Role role = Role::kAny;
    // Game seconds per move, and from a cleared wave to the next one (the
    // board's pause after a win).
    double secondsPerMove = 1.5;
    double secondsBetweenWaves = 1.15;
    // Game seconds from having the match data to announcing its start (the
    // reveal and the scene load).
    double secondsToLoad = 2.5;
  };

  // One remote call it sent.
  struct Sent {
    std::string method;
    std::vector<realtime::Value> args;
  };

  // Makes (or logs in) its account on `backend`, writes its main record and
  // its "PvPScore", and talks to the rooms through `client`, not yet
  // connected. The engine gives the resources, the ladder and the frames.
  ScriptedOpponent(engine::Engine& engine, cloud::BackendCore& backend, std::unique_ptr<realtime::RealtimeClient> client,
                   Options options);
  // On the in-process hub of the game's own realtime client; nullptr (and a
  // test failure) when the game plays on other rooms.
  static std::unique_ptr<ScriptedOpponent> OnGameHub(engine::Engine& engine, cloud::BackendCore& backend,
                                                     Options options);
  ~ScriptedOpponent() override;
  ScriptedOpponent(const ScriptedOpponent&) = delete;
  ScriptedOpponent& operator=(const ScriptedOpponent&) = delete;

  // Connects when needed and looks for the game's room by its role.
  void Search();
  // One step of `seconds` game time.
  void Update(double seconds);
  // Update with every frame's game time, until this opponent goes.
  void AttachToFrames();

  // ---- knobs ----
  // The next move comes `seconds` from now, and each one after it as long.
  void SetSecondsPerMove(double seconds) {
    options_.secondsPerMove = seconds;
    moveIn_ = seconds;
  }
  // Match seconds (from both starts) at which it gives up, or its
  // connection goes; once each.
  void SurrenderAt(double matchSeconds) { surrenderAt_ = matchSeconds; }
  void DropAt(double matchSeconds) { dropAt_ = matchSeconds; }
  // It gives up at once, whatever the phase.
  void SurrenderNow();
  // It never announces its start (the game's load time-out).
  void NeverStart(bool never = true) { neverStart_ = never; }
  // Past the last wave: the wave to play at `waveIndex`, or none to stop
  // scoring. Unset, it stops. (The duel board's extra waves plug in here.)
  std::function<std::optional<puzzle::LevelConfig>(size_t waveIndex)> moreWaves;

  // ---- what it is and did ----
  const std::string& playerId() const { return playerId_; }
  int score() const { return score_; }
  Phase phase() const { return phase_; }
  // 1: the room's creator, 2: the joiner; 0 outside a room.
  int duelPlayerId() const { return duelPlayerId_; }
  const std::optional<PvP1vs1ResponseData>& matchData() const { return data_; }
  // Its own match total, and the game's as last received.
  int total() const { return total_; }
  int gameTotal() const { return gameTotal_; }
  // Points of each scored step, in order.
  const std::vector<int>& steps() const { return steps_; }
  size_t wave() const { return wave_; }
  int wavesCleared() const { return wavesCleared_; }
  // Past its last wave, no longer scoring.
  bool outOfWaves() const { return outOfWaves_; }
  const std::vector<Sent>& sent() const { return sent_; }
  int SentCount(const std::string& method) const;
  // Calls of its own that the game refused (its error replies).
  int refusals() const { return refusals_; }
  realtime::RealtimeClient& client() { return *client_; }

  // ---- service callbacks ----
  void OnConnectedToMaster() override;
  void OnDisconnected(realtime::DisconnectCause cause) override;
  void OnRoomListUpdate(const std::vector<realtime::RoomInfo>& rooms) override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  void OnLeftRoom() override;
  void OnPlayerLeftRoom(const realtime::RoomPlayer& player) override;
  void OnRpc(const realtime::RpcMessage& message) override;

 private:
  void MakeAccount();
  void AskRooms();
  void CreateRoom();
  void Call(const std::string& method, std::vector<realtime::Value> args, realtime::RpcTarget target);
  // The joiner's match data for the higher of the two rungs.
  void BuildAndSendMatchData();
  int GameScore() const;
  void BeginWave();
  void PlayMove();
  void Score();
  void SendTotal(bool isLoop);
  void End();

  engine::Engine& engine_;
  cloud::BackendCore& backend_;
  std::unique_ptr<realtime::RealtimeClient> client_;
  Options options_;
  std::string playerId_;
  std::string ticket_;
  int score_ = 0;

  Phase phase_ = Phase::kIdle;
  bool joining_ = false;
  int roomsOpened_ = 0;
  // Seconds until the room list is asked again; below 0: not waiting.
  double relist_ = -1;
  int duelPlayerId_ = 0;
  std::optional<PvP1vs1ResponseData> data_;
  double loadLeft_ = 0;
  bool started_[3] = {false, false, false};
  double matchClock_ = 0;
  std::optional<double> surrenderAt_;
  std::optional<double> dropAt_;
  bool neverStart_ = false;

  // The wave in play: its board, the solver's moves and how far along.
  size_t wave_ = 0;
  std::optional<puzzle::ObstacleBoard> board_;
  std::vector<puzzle::SolverMove> plan_;
  size_t nextMove_ = 0;
  double moveIn_ = 0;
  double waveIn_ = 0;
  int wavesCleared_ = 0;
  bool outOfWaves_ = false;

  // The combo climb: the rows, the row reached and the window left.
  std::vector<ComboData> rows_ = DefaultComboRows();
  int row_ = -1;
  double window_ = 0;
  int total_ = 0;
  int gameTotal_ = 0;
  std::vector<int> steps_;

  std::vector<Sent> sent_;
  int refusals_ = 0;
  engine::ObjectRef driver_;
  std::shared_ptr<ScriptedOpponent*> self_;
};

}  // namespace pvp::testing
