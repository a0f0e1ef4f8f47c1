#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/base_data.h"
#include "online/play_fab_leaderboard_member.h"

namespace online {

class PlayerData;
class HomeDecorPlayerData;

// The one client through which the game reads and writes its data on the
// backend: the two cloud-save records, the three statistics, leaderboard
// pages and other players' records. It holds no login of its own: a push or
// a statistic that finds the player logged out, or a record not reconciled
// with the cloud yet, asks the login controller to log in again and goes on
// once that login is done.
//
// Every call answers through its actions on the main thread, never during
// the call unless it says so. A push's local time-out, a push the login
// could not make ready, and a push refused before it was sent all fail with
// PlayFabTimeout() (ConnectionError, no message): callers handle one failure
// shape. Each push keeps its own time-out (real time, the game's time scale
// ignored); the waiting overlay only shows that a push is under way.
//
// State (the last leaderboard page, the duel opponent's record) belongs to
// the running engine. Main thread only.
class NConnection {
 public:
  using Action = std::function<void()>;
  using Rows = std::vector<PlayFabLeaderboardMember>;

  NConnection() = delete;

  // The backend user-data key of a table.
  static std::string_view KeyOf(NDataTable table);
  // The live record of a table held by the application root; nullptr
  // without a root (or for another value).
  static std::shared_ptr<BaseData> GetTableData(NDataTable table);
  // The error a push reports when it cannot go on: ConnectionError, no
  // message; a new one each time.
  static cloud::CloudError PlayFabTimeout();

  // ---- pushes ----

  // Pushes the record behind the waiting overlay (minimised or not). The
  // done action runs first on either outcome. A record not reconciled with
  // the cloud, unless forced, or a client not logged in, logs in again
  // first. After a success the pushed values are written back locally
  // (SetLocalData); after a failure the record is rebuilt from local state.
  static void UpdateDataTable(NDataTable table, BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail,
                              double timeout, bool isForce, bool isMinimise, Action onDone);
  static void UpdateDataTable(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess,
                              BaseData::SaveFail onFail, double timeout, bool isForce, bool isMinimise,
                              Action onDone);

  // A change and its push as one: the updater changes local state, the
  // rebuilt record is pushed, and a failure undoes what the updater changed
  // (values changed since by anything else stay). With a minimum time the
  // success waits for it as well. When the backend takes the push only
  // after its time-out has been reported, the undone local state is pushed
  // again, so that the cloud ends as the player was told.
  static void UpdateDataTable(NDataTable table, Action updater, BaseData::SaveSuccess onSuccess,
                              BaseData::SaveFail onFail, double timeout, bool isForce, bool isMinimise, Action onDone,
                              std::optional<double> minimumSeconds = std::nullopt);
  static void UpdateDataTable(const std::shared_ptr<BaseData>& record, Action updater,
                              BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail, double timeout, bool isForce,
                              bool isMinimise, Action onDone, std::optional<double> minimumSeconds = std::nullopt);

  // As UpdateDataTable without the overlay and the done action; isFromDisk
  // rebuilds the record from local state first.
  static void UpdateDataTableBackground(NDataTable table, BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail,
                                        double timeout, bool isForce, bool isFromDisk);
  static void UpdateDataTableBackground(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess,
                                        BaseData::SaveFail onFail, double timeout, bool isForce,
                                        bool isFromDisk = false);

  // A raw write of one key, at once, with no login or reconciliation check.
  static void UpdateDataQuick(std::string key, std::string json, BaseData::SaveSuccess onSuccess, Action onError);
  // The same, refused (onError) while the main record is not reconciled
  // unless forced.
  static void UpdateData(std::string key, std::string json, BaseData::SaveSuccess onSuccess, Action onError,
                         bool isForce);

  // ---- reads ----

  // Reads a player's user data and applies a main record found there
  // (save version frozen), then onSuccess; onFail when the read fails or
  // the record cannot be read.
  static void GetData(std::string playFabId, Action onSuccess, Action onFail);
  // Reads and parses a player's main record: nothing when the player has
  // none (or an empty one). A failed read, or a record this build cannot
  // read, goes to onError; the cloud copy is left as it is.
  static void GetData(std::string playFabId, std::function<void(std::optional<PlayerData>)> onSuccess,
                      std::function<void(const cloud::CloudError&)> onError);
  // As GetData for the home-decoration record; fails at once (during the
  // call) when the client is not logged in.
  static void GetDataHomeDecor(std::string playFabId,
                               std::function<void(std::optional<HomeDecorPlayerData>)> onSuccess,
                               std::function<void(const cloud::CloudError&)> onError);
  // Reads another player's data; onSuccess once it answered.
  static void GetOtherUserData(std::string playFabId, Action onSuccess);
  // Reads another player's main record: nothing when he has none, or one
  // this build cannot read (a record from another device is never trusted
  // to parse). onError only when the read itself fails.
  static void GetOtherUserData(std::string playFabId, std::function<void(std::optional<PlayerData>)> onSuccess,
                               std::function<void(const cloud::CloudError&)> onError);
  // A main record's text read as a record; nothing for text that is not one.
  static std::optional<PlayerData> HandleJsonData(std::string_view json);

  // The current duel opponent's main record (public fields only), set by
  // the matchmaking; nullptr until then.
  static std::shared_ptr<const PlayerData> otherPlayer();
  static void SetOtherPlayer(std::shared_ptr<const PlayerData> record);

  // ---- statistics ----
  // Each posts one statistic of the logged-in player (logging in again
  // first when needed). onDone runs once the backend took it; a failure is
  // logged and runs onFail instead.

  // "HappyScore"; the profile's happy score takes the value.
  static void UpdateHappyScore(int value, Action onDone, Action onFail = nullptr);
  // "IQ_Ranking".
  static void UpdateIQScore(int value, Action onDone, Action onFail = nullptr);
  // "PvPScore"; the profile's duel score takes the value and the main
  // record is pushed.
  static void UpdatePvPScore(int value, Action onDone, Action onFail = nullptr);

  // ---- leaderboards ----

  // One page: at most `maxCount` rows from `startPosition` on, in rank
  // order, with avatars and countries. The page is also kept in
  // partLeaderBoard (emptied when the request goes out).
  static void GetLeaderBoard(std::string_view statisticName, int startPosition, int maxCount,
                             std::function<void(Rows)> onSuccess,
                             std::function<void(const cloud::CloudError&)> onFail);
  // The rows around the player (the profile's backend id), without
  // profiles, into leaderBoardNearPlayer; then onDone.
  static void GetLeaderBoardAroundPlayer(std::string_view statisticName, int maxCount, Action onDone);
  // The same, handed to onDone.
  static void GetLeaderBoardAroundPlayer2(std::string_view statisticName, int maxCount,
                                          std::function<void(Rows)> onDone);
  // The player's own row (with profile), or nothing when they have none.
  static void GetLeaderBoardAroundPlayer3(std::string_view statisticName,
                                          std::function<void(std::optional<PlayFabLeaderboardMember>)> onDone);
  // A failure of the three around-player reads is only logged
  // ("Leaderboard Get Fail: " and the error's name): onDone does not run.

  static const Rows& partLeaderBoard();
  static const Rows& leaderBoardNearPlayer();
};

}  // namespace online
