#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/cloud_client.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace engine {
class Engine;
}

namespace net {
struct HttpResponse;
}

namespace cloud {

// The game backend at perchline-server (or any server of its protocol,
// platform/cloud/core/wire.h), over the engine's HTTP client: every call a
// POST answered on the main thread. The session ticket lives in this client
// only, sent in the ticket header and never logged.
//
// Plain http is taken only for the loopback ("http://127.0.0.1:8780",
// "http://localhost:8780", "http://[::1]:8780"), so a ticket never crosses a
// network in the clear; any other server needs https. An address that is
// neither fails every call with kConnectionError.
//
// A call that gets no answer (refused, cut off, 15 seconds without a reply)
// fails with kConnectionError; a server that answers kNotLoggedIn has
// forgotten the session (restarted), and the client's login ends with it.
class HttpCloudClient final : public CloudClient {
 public:
  static constexpr double kTimeoutSeconds = 15;

  HttpCloudClient(engine::Engine& engine, std::string serverUrl);
  ~HttpCloudClient() override;

  // The server's base address, without a trailing "/", when it is one this
  // client talks to (see above); nothing otherwise, with `why`.
  static std::optional<std::string> CheckServerUrl(std::string_view url, std::string* why = nullptr);

  void LoginWithCustomId(const LoginWithCustomIdRequest& request, Success<LoginResult> onSuccess,
                         ErrorCallback onError) override;
  void LoginWithFacebook(const LoginWithFacebookRequest& request, Success<LoginResult> onSuccess,
                         ErrorCallback onError) override;
  void LinkFacebookAccount(const LinkFacebookAccountRequest& request, std::function<void()> onSuccess,
                           ErrorCallback onError) override;
  void RegisterPlayFabUser(const RegisterPlayFabUserRequest& request, Success<LoginResult> onSuccess,
                           ErrorCallback onError) override;
  void LinkGoogleAccount(const LinkGoogleAccountRequest& request, std::function<void()> onSuccess,
                         ErrorCallback onError) override;
  void LoginWithGoogleAccount(const LoginWithGoogleAccountRequest& request, Success<LoginResult> onSuccess,
                              ErrorCallback onError) override;
  void LoginWithEmailAddress(const LoginWithEmailAddressRequest& request, Success<LoginResult> onSuccess,
                             ErrorCallback onError) override;
  bool isLoggedIn() const override { return !ticket_.empty(); }
  std::string sessionTicket() const override { return ticket_; }
  std::string playerId() const override { return playerId_; }
  void UpdateUserData(const UpdateUserDataRequest& request, Success<UpdateUserDataResult> onSuccess,
                      ErrorCallback onError) override;
  void GetUserData(const GetUserDataRequest& request, Success<GetUserDataResult> onSuccess,
                   ErrorCallback onError) override;
  void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                              Success<UpdatePlayerStatisticsResult> onSuccess, ErrorCallback onError) override;
  void GetLeaderboard(const GetLeaderboardRequest& request, Success<GetLeaderboardResult> onSuccess,
                      ErrorCallback onError) override;
  void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                  Success<GetLeaderboardResult> onSuccess, ErrorCallback onError) override;
  void UpdateUserTitleDisplayName(const UpdateUserTitleDisplayNameRequest& request, std::function<void()> onSuccess,
                                  ErrorCallback onError) override;
  void UpdateAvatarUrl(const UpdateAvatarUrlRequest& request, std::function<void()> onSuccess,
                       ErrorCallback onError) override;
  void GetTime(Success<GetTimeResult> onSuccess, ErrorCallback onError) override;
  void GetStoreItems(const GetStoreItemsRequest& request, Success<GetStoreItemsResult> onSuccess,
                     ErrorCallback onError) override;

  const std::string& serverUrl() const { return url_; }
  // Offline, latency and scripted failures, as on the embedded backend.
  device::ServiceKnobs& knobs() { return knobs_; }
  // Forgets the session (the server keeps it until it restarts).
  void Logout();

 private:
  template <typename Result>
  void Send(std::string_view call, std::string body, Success<Result> onSuccess, ErrorCallback onError);
  void SendLogin(std::string_view call, std::string body, Success<LoginResult> onSuccess, ErrorCallback onError);
  void Post(std::string_view call, std::string body, std::function<void(const net::HttpResponse& response)> done);
  std::optional<CloudError> CallError();

  engine::Engine& engine_;
  std::string url_;
  std::string urlProblem_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  std::string ticket_;
  std::string playerId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cloud
