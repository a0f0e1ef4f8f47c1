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

  static CloudClient& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<CloudClient> client);
};

}  // namespace cloud
