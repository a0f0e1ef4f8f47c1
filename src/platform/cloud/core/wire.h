#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cloud/core/cloud_types.h"
#include "platform/engine/data/json.h"

// The backend's calls over HTTP, as perchline-server speaks them and
// HttpCloudClient sends them: each call is a POST of a JSON object to
// "/Client/<call>", its session ticket in the header kTicketHeader; the
// answer is {"code":200,"status":"OK","data":{...}}, or for a failure
// {"code":<http status>,"status":...,"error":<ErrorCodeName>,
// "errorCode":<ErrorCode>,"errorMessage":...}. Field names are the
// backend's (CustomId, PlayFabId, StatisticName, ...).
//
// Readers are strict: a field of the wrong type, a whole number that is not
// whole or does not fit, or a required field missing throws WireError
// naming the field; fields a call does not know are ignored.
namespace cloud::wire {

inline constexpr std::string_view kTicketHeader = "X-Authorization";
inline constexpr std::string_view kPathPrefix = "/Client/";
// A request body past this is refused unread (the largest update, ten
// values at their limit, fits even when every character is escaped as two).
inline constexpr size_t kMaxRequestBytes = 8u << 20;
// Levels of nesting a request may have; no call needs more than four.
inline constexpr int kMaxRequestDepth = 8;

// The calls, by their names on the wire.
inline constexpr std::string_view kLoginWithCustomID = "LoginWithCustomID";
inline constexpr std::string_view kLoginWithFacebook = "LoginWithFacebook";
inline constexpr std::string_view kLinkFacebookAccount = "LinkFacebookAccount";
inline constexpr std::string_view kLinkGoogleAccount = "LinkGoogleAccount";
inline constexpr std::string_view kLoginWithGoogleAccount = "LoginWithGoogleAccount";
inline constexpr std::string_view kRegisterPlayFabUser = "RegisterPlayFabUser";
inline constexpr std::string_view kLoginWithEmailAddress = "LoginWithEmailAddress";
inline constexpr std::string_view kUpdateUserData = "UpdateUserData";
inline constexpr std::string_view kGetUserData = "GetUserData";
inline constexpr std::string_view kUpdatePlayerStatistics = "UpdatePlayerStatistics";
inline constexpr std::string_view kGetLeaderboard = "GetLeaderboard";
inline constexpr std::string_view kGetLeaderboardAroundPlayer = "GetLeaderboardAroundPlayer";
inline constexpr std::string_view kUpdateUserTitleDisplayName = "UpdateUserTitleDisplayName";
inline constexpr std::string_view kUpdateAvatarUrl = "UpdateAvatarUrl";
inline constexpr std::string_view kGetTime = "GetTime";
inline constexpr std::string_view kGetStoreItems = "GetStoreItems";

// The social network stand-in's people and tokens, kept by the backend:
// POST "/Social/<call>" in the same envelopes, with no session. Only a
// token's holder can look it up or revoke it.
inline constexpr std::string_view kSocialPathPrefix = "/Social/";
inline constexpr std::string_view kSocialIdentities = "Identities";
inline constexpr std::string_view kSocialIssueToken = "IssueToken";
inline constexpr std::string_view kSocialIdentityOf = "IdentityOf";
inline constexpr std::string_view kSocialRevokeToken = "RevokeToken";

struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using engine::Json;

// A request body as JSON: an object, nested no deeper than allowed. Throws
// WireError for anything else.
Json ParseRequest(std::string_view body);

Json ToJson(const LoginWithCustomIdRequest& request);
Json ToJson(const LoginWithFacebookRequest& request);
Json ToJson(const LinkFacebookAccountRequest& request);
Json ToJson(const LinkGoogleAccountRequest& request);
Json ToJson(const LoginWithGoogleAccountRequest& request);
Json ToJson(const RegisterPlayFabUserRequest& request);
Json ToJson(const LoginWithEmailAddressRequest& request);
Json ToJson(const UpdateUserDataRequest& request);
Json ToJson(const GetUserDataRequest& request);
Json ToJson(const UpdatePlayerStatisticsRequest& request);
Json ToJson(const GetLeaderboardRequest& request);
Json ToJson(const GetLeaderboardAroundPlayerRequest& request);
Json ToJson(const UpdateUserTitleDisplayNameRequest& request);
Json ToJson(const UpdateAvatarUrlRequest& request);
Json ToJson(const GetStoreItemsRequest& request);
Json ToJson(const SocialIssueTokenRequest& request);
Json ToJson(const SocialTokenRequest& request);

Json ToJson(const LoginResult& result);
Json ToJson(const UpdateUserDataResult& result);
Json ToJson(const GetUserDataResult& result);
Json ToJson(const UpdatePlayerStatisticsResult& result);
Json ToJson(const GetLeaderboardResult& result);
Json ToJson(const GetTimeResult& result);
Json ToJson(const GetStoreItemsResult& result);
Json ToJson(const Empty& result);
Json ToJson(const SocialIdentity& result);
Json ToJson(const SocialIdentitiesResult& result);
Json ToJson(const SocialTokenResult& result);

// Reads a request or a result of type T from JSON; throws WireError.
template <typename T>
T FromJson(const Json& json);
template <> LoginWithCustomIdRequest FromJson(const Json& json);
template <> LoginWithFacebookRequest FromJson(const Json& json);
template <> LinkFacebookAccountRequest FromJson(const Json& json);
template <> LinkGoogleAccountRequest FromJson(const Json& json);
template <> LoginWithGoogleAccountRequest FromJson(const Json& json);
template <> RegisterPlayFabUserRequest FromJson(const Json& json);
template <> LoginWithEmailAddressRequest FromJson(const Json& json);
template <> UpdateUserDataRequest FromJson(const Json& json);
template <> GetUserDataRequest FromJson(const Json& json);
template <> UpdatePlayerStatisticsRequest FromJson(const Json& json);
template <> GetLeaderboardRequest FromJson(const Json& json);
template <> GetLeaderboardAroundPlayerRequest FromJson(const Json& json);
template <> UpdateUserTitleDisplayNameRequest FromJson(const Json& json);
template <> UpdateAvatarUrlRequest FromJson(const Json& json);
template <> GetStoreItemsRequest FromJson(const Json& json);
template <> LoginResult FromJson(const Json& json);
template <> UpdateUserDataResult FromJson(const Json& json);
template <> GetUserDataResult FromJson(const Json& json);
template <> UpdatePlayerStatisticsResult FromJson(const Json& json);
template <> GetLeaderboardResult FromJson(const Json& json);
template <> GetTimeResult FromJson(const Json& json);
template <> GetStoreItemsResult FromJson(const Json& json);
template <> Empty FromJson(const Json& json);
template <> SocialIssueTokenRequest FromJson(const Json& json);
template <> SocialTokenRequest FromJson(const Json& json);
template <> SocialIdentity FromJson(const Json& json);
template <> SocialIdentitiesResult FromJson(const Json& json);
template <> SocialTokenResult FromJson(const Json& json);

// The answer envelopes, as text.
std::string SuccessBody(const Json& data);
std::string ErrorBody(int httpStatus, const CloudError& error);
// The HTTP status a backend error answers with.
int HttpStatusOf(ErrorCode code);

// A whole answer read back: the result, or the error the envelope carries
// (kUnknown when the text is no such envelope).
template <typename T>
Reply<T> ReadAnswer(std::string_view body);

// Times on the wire: ISO 8601 in UTC to the millisecond,
// "2025-03-14T10:00:00.000Z".
std::string FormatTime(std::chrono::system_clock::time_point time);
std::optional<std::chrono::system_clock::time_point> ParseTime(std::string_view text);

}  // namespace cloud::wire
