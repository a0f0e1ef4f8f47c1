#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/cloud_client.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

struct sqlite3;

namespace cloud {

// The game backend of a local run: accounts and user data in SQLite, in
// "cloud.db" in the data folder (in memory while the device has no data
// folder), opened on the first call. Every call is carried out when its
// answer is due, after the latency.
//
// Offline (the knob or the device) calls fail with kConnectionError; a
// failure set on the knobs fails the next call with its code (an ErrorCode
// value) and message.
class LocalCloudClient final : public CloudClient {
 public:
  static constexpr const char* kDatabaseFile = "cloud.db";

  explicit LocalCloudClient(engine::Engine& engine);
  ~LocalCloudClient() override;

  static LocalCloudClient& InstallOn(engine::Engine& engine);

  void LoginWithCustomId(const LoginWithCustomIdRequest& request, std::function<void(const LoginResult&)> onSuccess,
                         ErrorCallback onError) override;
  bool isLoggedIn() const override { return !playerId_.empty(); }
  std::string playerId() const override { return playerId_; }
  void UpdateUserData(const UpdateUserDataRequest& request, std::function<void(const UpdateUserDataResult&)> onSuccess,
                      ErrorCallback onError) override;
  void GetUserData(const GetUserDataRequest& request, std::function<void(const GetUserDataResult&)> onSuccess,
                   ErrorCallback onError) override;
  void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                              std::function<void(const UpdatePlayerStatisticsResult&)> onSuccess,
                              ErrorCallback onError) override;
  void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                  std::function<void(const GetLeaderboardResult&)> onSuccess,
                                  ErrorCallback onError) override;
  void GetLeaderboard(const GetLeaderboardRequest& request, std::function<void(const GetLeaderboardResult&)> onSuccess,
                      ErrorCallback onError) override;
  void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request, std::function<void()> onSuccess,
                                  ErrorCallback onError) override;

  // Other players for tests and the developer tools, written at once: an
  // account (made when the custom id is new; its player id returned) with
  // its display name, and a statistic of any player. Empty / false when the
  // store cannot be opened or written.
  std::string AddPlayer(const std::string& customId, const std::string& displayName);
  bool SetStatistic(const std::string& playerId, const std::string& statisticName, int32_t value);

  device::ServiceKnobs& knobs() { return knobs_; }
  // Forgets the login (a new run, or a test of calls made before login).
  void Logout() { playerId_.clear(); }

 private:
  class Database;
  // The error every call starts with: a scripted failure, or offline.
  std::optional<CloudError> CallError();
  Database* Db(CloudError& error);

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  std::unique_ptr<Database> db_;
  std::string playerId_;
};

}  // namespace cloud
