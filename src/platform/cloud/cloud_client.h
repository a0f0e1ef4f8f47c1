#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace cloud {

// Why a backend call failed.
enum class ErrorCode : int {
  kUnknown = 1,
  kConnectionError = 2,
  kServiceUnavailable = 3,
  kInvalidParams = 1000,
  kAccountNotFound = 1001,
  kNotLoggedIn = 1002,
  kDataTooLarge = 1003,
  kStorageError = 1004,
};
std::string_view ErrorCodeName(ErrorCode code);

struct CloudError {
  ErrorCode code = ErrorCode::kUnknown;
  std::string message;
};
using ErrorCallback = std::function<void(const CloudError&)>;

struct LoginWithCustomIdRequest {
  std::string customId;
  // Make the account when no account has this custom id.
  bool createAccount = true;
};
struct LoginResult {
  std::string playerId;
  bool newlyCreated = false;
};

// Who may read a user-data entry besides its owner.
enum class UserDataPermission { kPrivate, kPublic };
std::string_view UserDataPermissionName(UserDataPermission permission);

struct UpdateUserDataRequest {
  // Key to text value; at most kMaxKeysPerUpdate keys with keysToRemove.
  std::map<std::string, std::string> data;
  std::vector<std::string> keysToRemove;
  UserDataPermission permission = UserDataPermission::kPrivate;
};
struct UpdateUserDataResult {
  // Grows by one with every update of the player's data.
  uint32_t dataVersion = 0;
};

struct GetUserDataRequest {
  // Whose data; empty for the logged-in player. Another player's private
  // entries are not returned.
  std::string playerId;
  // Which keys; empty for all.
  std::vector<std::string> keys;
};
struct UserDataRecord {
  std::string value;
  UserDataPermission permission = UserDataPermission::kPrivate;
  std::chrono::system_clock::time_point lastUpdated{};
};
struct GetUserDataResult {
  std::map<std::string, UserDataRecord> data;
  uint32_t dataVersion = 0;
};

struct StatisticUpdate {
  std::string statisticName;
  int32_t value = 0;
};
struct UpdatePlayerStatisticsRequest {
  // The logged-in player's statistics to set, at most kMaxStatisticsPerUpdate.
  std::vector<StatisticUpdate> statistics;
};
struct UpdatePlayerStatisticsResult {};

struct GetLeaderboardAroundPlayerRequest {
  std::string statisticName;
  // 1 to kMaxLeaderboardRows.
  int maxResultsCount = 10;
  // Whose neighbourhood; empty for the logged-in player.
  std::string playFabId;
};
struct GetLeaderboardRequest {
  std::string statisticName;
  // The position of the first row (0 for the top).
  int startPosition = 0;
  // 1 to kMaxLeaderboardRows.
  int maxResultsCount = 10;
};
// One row of a leaderboard; positions start at 0.
struct PlayerLeaderboardEntry {
  std::string playFabId;
  std::string displayName;
  int position = 0;
  int32_t statValue = 0;
};
struct GetLeaderboardResult {
  // In rank order: the highest value first; equal values by who reached
  // them first.
  std::vector<PlayerLeaderboardEntry> leaderboard;
};

struct UpdateUserTitleDisplayNameRequest {
  std::string displayName;
};

// The game backend client. Each call answers exactly once, on the main
// thread and later than the call: the success callback with the result, or
// the error callback with a code and a message.
//
// Access: one per engine, `CloudClient::Of(engine)`, made on first use (the
// local client) and destroyed with the engine; tests put another in its
// place with `Install`. Main thread only.
class CloudClient {
 public:
  static constexpr size_t kMaxKeysPerUpdate = 10;
  static constexpr size_t kMaxValueBytes = 300'000;
  static constexpr size_t kMaxStatisticsPerUpdate = 10;
  static constexpr int kMaxLeaderboardRows = 100;
  static constexpr size_t kMaxNameBytes = 100;

  virtual ~CloudClient() = default;

  virtual void LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                 std::function<void(const LoginResult&)> onSuccess, ErrorCallback onError) = 0;
  virtual bool isLoggedIn() const = 0;
  // The logged-in player's id; empty before a login.
  virtual std::string playerId() const = 0;

  virtual void UpdateUserData(const UpdateUserDataRequest& request,
                              std::function<void(const UpdateUserDataResult&)> onSuccess, ErrorCallback onError) = 0;
  virtual void GetUserData(const GetUserDataRequest& request, std::function<void(const GetUserDataResult&)> onSuccess,
                           ErrorCallback onError) = 0;

  // Statistics are written by their owner only: the logged-in player's.
  virtual void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                      std::function<void(const UpdatePlayerStatisticsResult&)> onSuccess,
                                      ErrorCallback onError) = 0;
  // The rows around a player on one statistic: a window of at most
  // maxResultsCount rows in rank order with the player as near its middle
  // as the board allows. A player without that statistic has no rows.
  virtual void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                          std::function<void(const GetLeaderboardResult&)> onSuccess,
                                          ErrorCallback onError) = 0;
  // A page of one statistic's board: at most maxResultsCount rows in rank
  // order from startPosition on; none past the end.
  virtual void GetLeaderboard(const GetLeaderboardRequest& request,
                              std::function<void(const GetLeaderboardResult&)> onSuccess, ErrorCallback onError) = 0;
  // The name other players see on leaderboards.
  virtual void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                          std::function<void()> onSuccess, ErrorCallback onError) = 0;

  static CloudClient& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<CloudClient> client);
};

}  // namespace cloud
