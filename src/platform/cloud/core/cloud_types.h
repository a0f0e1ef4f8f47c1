#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calls of the game backend and their answers, as plain data: the same
// records go through the embedded backend, the wire between the game and
// perchline-server, and the server. No engine here.
namespace cloud {

// Why a backend call failed.
enum class ErrorCode : int {
  kUnknown = 1,
  kConnectionError = 2,
  kServiceUnavailable = 3,
  kInvalidParams = 1000,
  kAccountNotFound = 1001,
  // No session: never logged in, or a session ticket the backend does not
  // know (made up, or from before a restart of the server).
  kNotLoggedIn = 1002,
  kDataTooLarge = 1003,
  kStorageError = 1004,
  // A social-network token the backend cannot vouch for.
  kInvalidSocialToken = 1005,
  // The social identity already belongs to another account.
  kLinkedAccountAlreadyClaimed = 1012,
  // An e-mail address or user name another account registered.
  kEmailAddressNotAvailable = 1006,
  kUsernameNotAvailable = 1009,
  // The same answer for an unknown address and a wrong password.
  kInvalidEmailOrPassword = 1142,
};
std::string_view ErrorCodeName(ErrorCode code);
// The code of a name ErrorCodeName gives; nothing for another text.
std::optional<ErrorCode> ErrorCodeFromName(std::string_view name);

struct CloudError {
  ErrorCode code = ErrorCode::kUnknown;
  std::string message;
};

// What each call answers: its result, or why not.
template <typename Result>
struct Reply {
  std::optional<Result> result;
  CloudError error;

  bool ok() const { return result.has_value(); }
  static Reply Of(Result value) { return Reply{std::move(value), {}}; }
  static Reply Fail(CloudError why) { return Reply{std::nullopt, std::move(why)}; }
};
struct Empty {};

struct LoginWithCustomIdRequest {
  std::string customId;
  // Make the account when no account has this custom id.
  bool createAccount = true;
};
struct LoginResult {
  std::string playerId;
  bool newlyCreated = false;
  // The secret every later call of this session carries. Only the backend
  // and the client's transport see it: the clients hand the game a result
  // without it, and it is never logged nor stored.
  std::string sessionTicket;
};

// What the owner asks for a user-data entry. The backend's own rules decide
// who else sees what (see BackendRules::publicFields): a record is its
// owner's, whatever the request says.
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
  // Whose data; empty for the logged-in player. Of another player only the
  // public fields of the records that have any are returned.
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

// Which parts of a player's profile a leaderboard row carries.
struct ProfileConstraints {
  bool showAvatarUrl = false;
  bool showDisplayName = false;
  bool showLocations = false;
  bool any() const { return showAvatarUrl || showDisplayName || showLocations; }
};

struct GetLeaderboardRequest {
  std::string statisticName;
  // Zero-based position of the first row.
  int startPosition = 0;
  // 1 to kMaxLeaderboardRows.
  int maxResultsCount = 10;
  std::optional<ProfileConstraints> profileConstraints;
};
struct GetLeaderboardAroundPlayerRequest {
  std::string statisticName;
  // 1 to kMaxLeaderboardRows.
  int maxResultsCount = 10;
  // Whose neighbourhood; empty for the logged-in player.
  std::string playFabId;
  std::optional<ProfileConstraints> profileConstraints;
};
struct PlayerLocation {
  // Two capital letters; empty when the location has none.
  std::string countryCode;
};
struct PlayerProfile {
  std::string playerId;
  std::optional<std::string> displayName;
  std::optional<std::string> avatarUrl;
  std::vector<PlayerLocation> locations;
};
// One row of a leaderboard; positions start at 0.
struct PlayerLeaderboardEntry {
  std::string playFabId;
  std::string displayName;
  int position = 0;
  int32_t statValue = 0;
  // Only when the request asked for profile parts.
  std::optional<PlayerProfile> profile;
};
struct GetLeaderboardResult {
  // In rank order: the highest value first; equal values by who reached
  // them first.
  std::vector<PlayerLeaderboardEntry> leaderboard;
};

struct UpdateUserTitleDisplayNameRequest {
  std::string displayName;
};
struct UpdateAvatarUrlRequest {
  std::string imageUrl;
};

struct GetTimeResult {
  std::chrono::system_clock::time_point time{};
};

struct GetStoreItemsRequest {
  std::string catalogVersion;
  std::string storeId;
};
struct StoreItem {
  std::string itemId;
  // The item's custom data as JSON text.
  std::string customData;
};
struct GetStoreItemsResult {
  std::vector<StoreItem> store;
};

struct LinkFacebookAccountRequest {
  std::string accessToken;
  // Take the identity from the account that holds it.
  bool forceLink = false;
};
struct LoginWithFacebookRequest {
  std::string accessToken;
  bool createAccount = true;
};

// Google accounts, by the one-time code the Google sign-in hands the game
// for its server. A code is good for one successful call, a few minutes,
// and the one Google identity it was issued for.
struct LinkGoogleAccountRequest {
  std::string serverAuthCode;
};
struct LoginWithGoogleAccountRequest {
  // The title the game belongs to; this backend serves one title, so it is
  // carried but decides nothing.
  std::string titleId;
  std::string serverAuthCode;
};
// Accounts reached by e-mail and password (test and staff accounts; the
// game's players log in by custom id). A registration logs the new account
// in. The password never leaves the request: the backend keeps a salted,
// slow digest of it.
struct RegisterPlayFabUserRequest {
  std::string email;
  std::string password;
  std::string username;
};
struct LoginWithEmailAddressRequest {
  std::string email;
  std::string password;
};

// A person of the social network: its id, name and picture address.
struct SocialIdentity {
  std::string socialId;
  std::string name;
  std::string pictureUrl;
};

// The social stand-in's calls on a backend in another process.
struct SocialIssueTokenRequest {
  std::string socialId;
};
struct SocialTokenRequest {
  std::string accessToken;
};
struct SocialIdentitiesResult {
  std::vector<SocialIdentity> identities;
};
struct SocialTokenResult {
  std::string accessToken;
};

// The limits every backend applies.
struct Limits {
  static constexpr size_t kMaxCustomIdBytes = 100;
  static constexpr size_t kMaxKeysPerUpdate = 10;
  static constexpr size_t kMaxKeyBytes = 100;
  static constexpr size_t kMaxValueBytes = 300'000;
  static constexpr size_t kMaxStatisticsPerUpdate = 10;
  static constexpr int kMaxLeaderboardRows = 100;
  static constexpr size_t kMaxNameBytes = 100;
  static constexpr size_t kMaxUrlBytes = 1000;
  static constexpr size_t kMaxTokenBytes = 4096;
  static constexpr size_t kMaxEmailBytes = 100;
  static constexpr size_t kMinPasswordBytes = 6;
  static constexpr size_t kMaxPasswordBytes = 100;
  static constexpr size_t kMinUsernameBytes = 3;
  static constexpr size_t kMaxUsernameBytes = 20;
};

}  // namespace cloud
