#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "online/base_data.h"
#include "online/play_fab_leaderboard_member.h"

namespace online {

// The push of the cloud-save records to the backend's user data.
class NConnection {
 public:
  NConnection() = delete;

  // The backend user-data key of a table.
  static std::string_view KeyOf(NDataTable table);

  // Pushes the record under its table's key, in the background. A record not
  // reconciled in this run is refused unless forced (logged "Not Sync."), so
  // an unreconciled copy never overwrites the cloud's. An answer that does
  // not come within `timeout` seconds (real time) is a connection error.
  // After a success the pushed values are written back locally
  // (SetLocalData); after a failure the record is rebuilt from local state.
  static void UpdateDataTableBackground(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess, BaseData::SaveFail onFail,
                                        double timeout, bool isForce);

  // Sets the logged-in player's "IQ_Ranking" to `value`; onDone runs after
  // the backend took it. Only the owner of a login may write its score:
  // without one (or when the backend refuses) the call fails with a log line
  // and onDone never runs.
  static void UpdateIQScore(int value, std::function<void()> onDone);

  // One page of a statistic's board: at most `maxCount` rows from
  // `startPosition` on, in rank order.
  static void GetLeaderBoard(std::string_view statisticName, int startPosition, int maxCount,
                             std::function<void(std::vector<PlayFabLeaderboardMember>)> onSuccess,
                             std::function<void(const cloud::CloudError&)> onFail);

  // The rows around the player (the profile's backend id) on a statistic,
  // at most `maxCount`, without profiles (no avatar, no country). A failure
  // is only logged ("Leaderboard Get Fail: " and the error's name): onDone
  // never runs then.
  static void GetLeaderBoardAroundPlayer2(std::string_view statisticName, int maxCount,
                                          std::function<void(std::vector<PlayFabLeaderboardMember>)> onDone);
};

}  // namespace online
