#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/core/cloud_types.h"
#include "platform/engine/core/component.h"
#include "platform/social/social_network.h"

namespace online {

// Connects the player's social-network account with the backend account
// the device logs in with: starts the social client, logs in with read
// permissions, links the identity to the current backend account and, when
// another account already holds the identity, lets the player choose whose
// progress survives ("s_server": the social account's, "s_local": this
// device's). It also fetches the social name and picture into the profile
// and hands the picture address to the backend.
//
// Each choice moves the device between accounts with custom-id logins, one
// after another; every step starts only once the login before it has ended
// under the id it asked for, and the redirect record is written only into
// the account just logged in. Any failure on the way shows "s_sync_failed".
//
// On the application root beside LoginController, its only caller; main
// thread only.
class FacebookAndPlayFabManager : public engine::Component {
 public:
  using LoginAction = std::function<void(const social::Result* result)>;
  using GraphAction = std::function<void(const social::Result& result)>;
  using LeaderboardAction = std::function<void(const cloud::GetLeaderboardResult& result)>;

  // ---- designer values: the share post ----
  std::string _contentUrl;
  std::string _contentTitle;
  std::string _contentDescription;
  std::string _pictureUrl;
  // Read permissions asked at login. Only the public profile: the game
  // reads the name and picture, never the address the network holds.
  std::vector<std::string> _permissions{"public_profile"};

  bool IsLoggedOnPlayFab = false;
  bool IsLoggedOnFacebook = false;
  std::string FacebookUserId;
  std::string FacebookUserName;

  static constexpr double kLinkTimeout = 15;
  static constexpr double kChoicePushTimeout = 5;

  // The live manager on the application root, or nullptr.
  static FacebookAndPlayFabManager* Find();

  void Init();
  void InitCallback();
  void LogOnFacebook(LoginAction onSuccess = nullptr, LoginAction onError = nullptr);
  void SetLoggedInfo();
  void HandleConfirmDataSever();
  void HandleConfirmDataLocal();
  void SyncDataFail();
  void GetUserNameFB(bool isSync);
  void GetFacebookUserName(std::string_view id, GraphAction onSuccess, GraphAction onError);
  void GetAvatarLink();
  void HandleAvatarQuery(const social::Result& result);
  // No error and not cancelled; otherwise logs the error text and the
  // cancelled flag (never the rest of the answer, which holds the token).
  static bool ValidateResult(const social::Result& result, std::string_view kind);
  void LogOutFacebook();
  void LoginFBHandle() {}
  // A page of a backend board, answered to onSuccess and logged; a failure
  // is only logged. Asks nothing while IsLoggedOnPlayFab is false, which
  // nothing sets yet. The backend keeps no friend boards: friendsOnly asks
  // nothing either.
  void GetLeaderboard(std::string statisticName, bool friendsOnly, int maxResultsCount, LeaderboardAction onSuccess,
                      int startPosition = 0);
  void ShareOnFacebook(GraphAction onSuccess, GraphAction onError);

 protected:
  void OnCreated() override;
  void OnStarted() override { Init(); }

 private:
  struct Snapshot {
    std::string localData;
    std::string deviceIdOld;
  };
  Snapshot TakeSnapshot();
  // A custom-id login of a choice; `next` runs once it has ended under that
  // id, a failure (or a login that ended elsewhere) runs SyncDataFail.
  void LoginStep(std::string customId, std::function<void()> next);
  // The old account points at `linkedId`: the local record with that link,
  // written to the account just logged in as `deviceIdOld`.
  void WriteRedirect(const Snapshot& snapshot, const std::string& linkedId, std::function<void()> next);
  void LoginWithFacebook(std::function<void(std::string playerId)> next);
  // The main record's linked id as the profile now stands.
  std::string CurrentLinkedId();
  void PushBothRecords();
  void FinishLinked();
  void Reload();
  // ON_LOGIN_GG_OR_FB_COMPLETE, through the login's action when it gave one.
  void PostLinked();
  social::SocialNetwork& Network();

  std::function<void()> linkDone_;

  // Callbacks of answers that come after the manager is gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace online
