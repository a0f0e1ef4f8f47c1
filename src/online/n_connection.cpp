#include "online/n_connection.h"

#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scheduler.h"
#include "shell/profile/use_profile.h"

namespace online {

std::string_view NConnection::KeyOf(NDataTable table) {
  return table == NDataTable::PlayerData ? "DATA_NORMAL_PLAYER" : "HOME_DECOR_PLAYER_DATA";
}

void NConnection::UpdateDataTableBackground(const std::shared_ptr<BaseData>& record, BaseData::SaveSuccess onSuccess,
                                            BaseData::SaveFail onFail, double timeout, bool isForce) {
  if (!record->isSyncData && !isForce) {
    engine::Log::Warning(engine::Log::Line("Not Sync. (", KeyOf(record->table()), ")"));
    if (onFail) onFail(cloud::CloudError{cloud::ErrorCode::kUnknown, "Not Sync."});
    return;
  }
  // Forced or not: a fresh profile has yet to take this record's cloud copy.
  if (shell::UseProfile::Current().CloudPullPending() & (1 << static_cast<int>(record->table()))) {
    engine::Log::Warning(engine::Log::Line("Not Sync. (", KeyOf(record->table()),
                                           "): this profile has not taken the cloud copy yet"));
    if (onFail) onFail(cloud::CloudError{cloud::ErrorCode::kUnknown, "Not Sync."});
    return;
  }
  engine::Engine& world = engine::Engine::Current();
  cloud::UpdateUserDataRequest request;
  request.data[std::string(KeyOf(record->table()))] = record->ToJson();
  // One answer per push: the backend's, or the local time-out's.
  struct Pending {
    bool answered = false;
    engine::TimerHandle timer;
  };
  auto pending = std::make_shared<Pending>();
  std::weak_ptr<BaseData> target = record;
  pending->timer = world.scheduler().After(
      timeout,
      [pending, target, onFail] {
        if (pending->answered) return;
        pending->answered = true;
        if (auto live = target.lock()) live->InitData();
        if (onFail) onFail(cloud::CloudError{cloud::ErrorCode::kConnectionError, "The push timed out"});
      },
      engine::TimeKind::kReal);
  cloud::CloudClient::Of(world).UpdateUserData(
      request,
      [pending, target, onSuccess](const cloud::UpdateUserDataResult& result) {
        if (pending->answered) return;
        pending->answered = true;
        pending->timer.Cancel();
        if (auto live = target.lock()) live->SetLocalData();
        if (onSuccess) onSuccess(result);
      },
      [pending, target, onFail](const cloud::CloudError& error) {
        if (pending->answered) return;
        pending->answered = true;
        pending->timer.Cancel();
        if (auto live = target.lock()) live->InitData();
        if (onFail) onFail(error);
      });
}

void NConnection::UpdateIQScore(int value, std::function<void()> onDone) {
  cloud::CloudClient& client = cloud::CloudClient::Of(engine::Engine::Current());
  if (!client.isLoggedIn()) {
    engine::Log::Warning("Update IQ Score Fail: NotLoggedIn");
    return;
  }
  cloud::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({"IQ_Ranking", value});
  client.UpdatePlayerStatistics(
      request,
      [onDone = std::move(onDone)](const cloud::UpdatePlayerStatisticsResult&) {
        if (onDone) onDone();
      },
      [](const cloud::CloudError& error) {
        engine::Log::Warning(engine::Log::Line("Update IQ Score Fail: ", cloud::ErrorCodeName(error.code)));
      });
}

void NConnection::GetLeaderBoard(std::string_view statisticName, int startPosition, int maxCount,
                                 std::function<void(std::vector<PlayFabLeaderboardMember>)> onSuccess,
                                 std::function<void(const cloud::CloudError&)> onFail) {
  cloud::GetLeaderboardRequest request;
  request.statisticName = std::string(statisticName);
  request.startPosition = startPosition;
  request.maxResultsCount = maxCount;
  cloud::CloudClient::Of(engine::Engine::Current())
      .GetLeaderboard(
          request,
          [onSuccess = std::move(onSuccess)](const cloud::GetLeaderboardResult& result) {
            std::vector<PlayFabLeaderboardMember> rows;
            rows.reserve(result.leaderboard.size());
            for (const cloud::PlayerLeaderboardEntry& entry : result.leaderboard) {
              rows.push_back(PlayFabLeaderboardMember::FromEntry(entry));
            }
            if (onSuccess) onSuccess(std::move(rows));
          },
          [onFail = std::move(onFail)](const cloud::CloudError& error) {
            engine::Log::Warning(engine::Log::Line("Leaderboard Get Fail: ", cloud::ErrorCodeName(error.code)));
            if (onFail) onFail(error);
          });
}

void NConnection::GetLeaderBoardAroundPlayer2(std::string_view statisticName, int maxCount,
                                              std::function<void(std::vector<PlayFabLeaderboardMember>)> onDone) {
  cloud::GetLeaderboardAroundPlayerRequest request;
  request.statisticName = std::string(statisticName);
  request.maxResultsCount = maxCount;
  request.playFabId = shell::UseProfile::Current().PlayFabId();
  cloud::CloudClient::Of(engine::Engine::Current())
      .GetLeaderboardAroundPlayer(
          request,
          [onDone = std::move(onDone)](const cloud::GetLeaderboardResult& result) {
            std::vector<PlayFabLeaderboardMember> rows;
            rows.reserve(result.leaderboard.size());
            for (const cloud::PlayerLeaderboardEntry& entry : result.leaderboard) {
              rows.push_back(PlayFabLeaderboardMember::FromEntry(entry));
            }
            if (onDone) onDone(std::move(rows));
          },
          [](const cloud::CloudError& error) {
            engine::Log::Warning(engine::Log::Line("Leaderboard Get Fail: ", cloud::ErrorCodeName(error.code)));
          });
}

}  // namespace online
