#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/cloud_client.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace cloud {

// The embedded game backend of a local run: the backend core over
// "cloud.db" in the data folder (in memory while the device has no data
// folder), opened on the first call, with the title's rules from the
// resource "backend/title". Every call is carried out when its answer is
// due, after the latency. The client holds its session ticket in memory.
//
// Offline (the knob or the device) calls fail with kConnectionError; a
// failure set on the knobs fails the next call with its code (an ErrorCode
// value) and message.
class LocalCloudClient final : public CloudClient {
 public:
  static constexpr const char* kDatabaseFile = "cloud.db";

  explicit LocalCloudClient(engine::Engine& engine);
  // A client of a backend core that others share (two players of one
  // backend in a test).
  LocalCloudClient(engine::Engine& engine, std::shared_ptr<BackendCore> core);
  ~LocalCloudClient() override;

  static LocalCloudClient& InstallOn(engine::Engine& engine);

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

  // The core this client serves from, opened when needed; nullptr (logged)
  // when the store cannot be opened. For tests and the developer tools,
  // which also seed other players through it.
  BackendCore* core();
  std::shared_ptr<BackendCore> sharedCore();

  // Other players for tests and the developer tools, written at once (see
  // BackendCore). Empty / false when the store cannot be opened or written.
  std::string AddPlayer(const std::string& customId, const std::string& displayName);
  bool SetStatistic(const std::string& playerId, const std::string& statisticName, int32_t value);

  device::ServiceKnobs& knobs() { return knobs_; }
  // Ends the session (a new run, or a test of calls made before login).
  void Logout();

 private:
  // The error every call starts with: a scripted failure, or offline.
  std::optional<CloudError> CallError();
  template <typename Result, typename Call>
  void Answer(Call call, Success<Result> onSuccess, ErrorCallback onError);
  void AnswerLogin(std::function<Reply<LoginResult>(BackendCore&)> call, Success<LoginResult> onSuccess,
                   ErrorCallback onError);

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  std::shared_ptr<BackendCore> core_;
  std::string ticket_;
  std::string playerId_;
};

}  // namespace cloud
