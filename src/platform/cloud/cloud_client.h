#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/core/cloud_types.h"

namespace engine {
class Engine;
}

namespace cloud {

using ErrorCallback = std::function<void(const CloudError&)>;

// The game backend client. Each call answers exactly once, on the main
// thread and later than the call: the success callback with the result, or
// the error callback with a code and a message.
//
// A login opens a session; every other call needs one and acts for its
// player. A call the backend answers with kNotLoggedIn (a session it no
// longer knows, as after a restart of the server) ends the client's login
// too, so the game's next use logs in again.
//
// Access: one per engine, `CloudClient::Of(engine)`, made on first use (the
// embedded backend, LocalCloudClient) and destroyed with the engine; the app
// and tests put another in its place with `Install` (HttpCloudClient for
// perchline-server). Main thread only.
class CloudClient {
 public:
  static constexpr size_t kMaxKeysPerUpdate = Limits::kMaxKeysPerUpdate;
  static constexpr size_t kMaxValueBytes = Limits::kMaxValueBytes;
  static constexpr size_t kMaxStatisticsPerUpdate = Limits::kMaxStatisticsPerUpdate;
  static constexpr int kMaxLeaderboardRows = Limits::kMaxLeaderboardRows;
  static constexpr size_t kMaxNameBytes = Limits::kMaxNameBytes;

  template <typename Result>
  using Success = std::function<void(const Result&)>;

  virtual ~CloudClient() = default;

  // The result handed over carries no session ticket: the client keeps it.
  virtual void LoginWithCustomId(const LoginWithCustomIdRequest& request, Success<LoginResult> onSuccess,
                                 ErrorCallback onError) = 0;
  virtual void LoginWithFacebook(const LoginWithFacebookRequest& request, Success<LoginResult> onSuccess,
                                 ErrorCallback onError) = 0;
  // kLinkedAccountAlreadyClaimed when another account holds the identity
  // and the request does not force the link.
  virtual void LinkFacebookAccount(const LinkFacebookAccountRequest& request, std::function<void()> onSuccess,
                                   ErrorCallback onError) = 0;
  // The Google identity of a sign-in's one-time code: linked to the
  // logged-in account (kLinkedAccountAlreadyClaimed when another holds it),
  // or logged in to the account it is linked to.
  virtual void LinkGoogleAccount(const LinkGoogleAccountRequest& request, std::function<void()> onSuccess,
                                 ErrorCallback onError) = 0;
  virtual void LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request, Success<LoginResult> onSuccess,
                                      ErrorCallback onError) = 0;
  // Accounts by e-mail and password; a registration logs the new account in.
  virtual void RegisterPlayFabUser(const RegisterPlayFabUserRequest& request, Success<LoginResult> onSuccess,
                                   ErrorCallback onError) = 0;
  virtual void LoginWithEmailAddress(const LoginWithEmailAddressRequest& request, Success<LoginResult> onSuccess,
                                     ErrorCallback onError) = 0;
  virtual bool isLoggedIn() const = 0;
  // The logged-in player's id; empty before a login.
  virtual std::string playerId() const = 0;
  // The session's secret, for the one other service that must prove the
  // same identity (the realtime rooms' connect). Never logged or stored;
  // empty before a login.
  virtual std::string sessionTicket() const { return {}; }

  virtual void UpdateUserData(const UpdateUserDataRequest& request, Success<UpdateUserDataResult> onSuccess,
                              ErrorCallback onError) = 0;
  virtual void GetUserData(const GetUserDataRequest& request, Success<GetUserDataResult> onSuccess,
                           ErrorCallback onError) = 0;

  // Statistics are written by their owner only: the logged-in player's.
  virtual void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                      Success<UpdatePlayerStatisticsResult> onSuccess, ErrorCallback onError) = 0;
  // A page of a board in rank order, from a zero-based position.
  virtual void GetLeaderboard(const GetLeaderboardRequest& request, Success<GetLeaderboardResult> onSuccess,
                              ErrorCallback onError) = 0;
  // The rows around a player on one statistic: a window of at most
  // maxResultsCount rows in rank order with the player as near its middle
  // as the board allows. A player without that statistic has no rows.
  virtual void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                          Success<GetLeaderboardResult> onSuccess, ErrorCallback onError) = 0;
  // The name other players see on leaderboards.
  virtual void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request,
                                          std::function<void()> onSuccess, ErrorCallback onError) = 0;
  virtual void UpdateAvatarUrl(const UpdateAvatarUrlRequest& request, std::function<void()> onSuccess,
                               ErrorCallback onError) = 0;
  virtual void GetTime(Success<GetTimeResult> onSuccess, ErrorCallback onError) = 0;
  virtual void GetStoreItems(const GetStoreItemsRequest& request, Success<GetStoreItemsResult> onSuccess,
                             ErrorCallback onError) = 0;

  static CloudClient& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<CloudClient> client);
};

}  // namespace cloud
