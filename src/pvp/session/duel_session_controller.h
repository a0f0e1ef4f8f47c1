#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/realtime/realtime_client.h"

namespace pvp {

// The session's flags, shared by the matchmaking popup, the duel lobby and
// the duel scene; they outlive every scene change. One per engine.
struct SessionState {
  // Both players are in one room and the level load has begun.
  bool IsConnectedToMatch = false;
  // 2 when a search starts, one less for every player's start, 0 while the
  // match is in play, -100 once it is over.
  int IsPlaying = 0;
  // Connected to the service and in the lobby.
  bool IsConnectToServer = false;
  bool IsOnMatchMaking = false;
  // The end of this match has been claimed.
  bool _isSurrender = false;
  // The room of the running match (the saved marker's copy).
  std::string _connectRoom;
  bool _isReconnect = false;
  bool _isEndMatch = false;
  // Both sides started and the match runs.
  bool IsLoaded = false;
  int _cacheMinRank = 0;
  int _cacheMaxRank = 0;
  // A connection attempt is in flight.
  bool _isTrying = false;
  // The pending room entry comes from a join, not a create.
  bool _isSelfJoinRoom = false;
};

// The duel's realtime session: connects under the backend identity, keeps
// the player in the "rankLobby", finds or creates a two-player room whose
// creator's duel score lies in the wanted range, carries the match's remote
// calls and tears the room down at the end. On the application root for the
// whole run; every remote call goes through network view 2.
//
// Calls from the room are checked against their room-stamped sender: a
// player id other than the sender's, a call from the wrong side, a total
// that no play could reach, a second copy of the match data or of a start,
// and mistyped or unknown calls are refused (one log line and an error reply
// to the room), and the match goes on.
class DuelSessionController : public engine::Component, public realtime::RealtimeListener {
 public:
  static constexpr int kViewId = 2;
  static constexpr const char* kLobbyName = "rankLobby";
  static constexpr const char* kLobbyProperty = "C0";
  static constexpr int kEmptyRoomTtlMs = 3000;
  // A join that fails for a reason other than a missing room is tried again
  // on the same room this many times before the room counts as broken.
  static constexpr int kMaxJoinRetries = 3;
  // Room creations tried in a row before the search gives up.
  static constexpr int kMaxCreateRetries = 5;
  // Error replies sent to one room (a flood of bad calls gets no more).
  static constexpr int kMaxErrorReplies = 16;
  // What play can score: branch completions per second at the best combo
  // row, with a margin for the time calls take.
  static constexpr int kMaxStepsPerSecond = 4;
  static constexpr double kScoreSlackSeconds = 5;
  static constexpr const char* kErrorReply = "RpcErrorRPC";

  static DuelSessionController* Singleton();
  static SessionState& State();

  static bool IsConnectToServer();
  static bool IsConnectedToMatch();
  // Drops the connection to the service; nothing when there is none.
  static void Disconnect();

  // ---- component fields ----
  realtime::TypedLobby _rankLobbyType{kLobbyName, true};
  int _roomIdentify = 0;
  // Rooms never joined again this run.
  std::vector<std::string> brokenRoom;

  void ConnectToServer(bool isForce);
  void StartMatchmaking(int minRank, int maxRank);
  void RetryMatchMaking();
  void StopMatchMaking();
  void FindRoomMatchMaking(int min, int max);
  void CreateRoom(bool isReset);
  void JoinRoom(const std::string& name);
  void Surrender(bool isOffline);
  void EndMatch();
  void CancelMatch();
  void SyncScore(int val);
  void SyncScoreFull(bool isLoop);
  void StartGame();
  void SavedRoom();
  void ClearSavedRoom();
  // The opponent's backend player id; none outside a room or alone in it.
  std::optional<std::string> GetEnemyID() const;
  void DeleteRoom();
  void LeaveRoom();

  // The highest total the opponent can have reached by now.
  int MaxReachableTotal() const;

  // ---- service callbacks ----
  void OnLeftRoom() override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  void OnCreatedRoom() override;
  void OnJoinedLobby() override;
  void OnDisconnected(realtime::DisconnectCause cause) override;
  void OnRoomListUpdate(const std::vector<realtime::RoomInfo>& rooms) override;
  void OnJoinedRoom() override;
  void OnPlayerLeftRoom(const realtime::RoomPlayer& player) override;
  void OnConnectedToMaster() override;
  void OnRpc(const realtime::RpcMessage& message) override;
  void OnOperationRefused(int code, const std::string& message) override;

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  struct Pending {
    std::function<bool()> ready;
    std::function<void()> run;
    double delay = 0;
    // Waits of one search; a newer search drops them.
    uint64_t search = 0;
    // Waits of one stay in a room; leaving it drops them.
    uint64_t room = 0;
    // Held calls, kept in the room's order among themselves.
    bool ordered = false;
  };
  // What one room's calls have already claimed.
  struct RoomGuard {
    bool started[3] = {false, false, false};
    bool dataTaken = false;
    double scoreClock = 0;
    int errorReplies = 0;
  };

  realtime::RealtimeClient& client() const;
  void WaitUntil(std::function<bool()> ready, std::function<void()> run, uint64_t search = 0);
  void After(double seconds, std::function<void()> run, uint64_t search = 0);
  void InRoomUntil(std::function<bool()> ready, std::function<void()> run, bool ordered);
  // Runs once the duel scene's controller exists, in arrival order.
  void Held(std::function<void()> run);
  bool Stale(const Pending& p) const;
  void ConnectWithSetting();
  void HandleLobbyEntry();
  void StartLoad();
  void SyncLvConfig();
  void GiveUpSearch();
  double Now() const;
  // The player number (1 creator, 2 joiner) of a room actor; 0: unknown.
  int PlayerIdOf(int actor) const;
  void Refuse(const realtime::RpcMessage& message, const std::string& why);

  void HandleStartLoad();
  void HandleSyncLvConfig(const std::string& json);
  void HandleStartGame(int playerId);
  void HandleSyncScoreFull(int playerId, int total, bool isLoop);
  void HandleSyncScore(int playerId, int delta);
  // The opponent's total, when play can reach it (else refused and false),
  // to the match and its score bar.
  bool SetOppTotal(int64_t total, const char* method);
  void HandleSurrender(int playerId);

  // The service the session listens to.
  mutable realtime::RealtimeClient* bound_ = nullptr;
  std::vector<Pending> pending_;
  uint64_t search_ = 0;
  uint64_t roomVisit_ = 1;
  bool listAsked_ = false;
  bool roomAsked_ = false;
  int createFailures_ = 0;
  std::string joiningRoom_;
  int joinRetries_ = 0;
  bool startSent_ = false;
  RoomGuard guard_;
};

}  // namespace pvp
