#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_client.h"
#include "platform/engine/core/component.h"
#include "platform/engine/timing/routine.h"

namespace online {

class PlayerData;
class HomeDecorPlayerData;

enum class TypeLogin : int { FB = 0, GG = 1, GameCenter = 2 };

// What the login reaches in the social login, which fills it in when it
// starts. One set per engine.
struct LoginLinks {
  // The social network's login, then its account link; `onSuccess` runs
  // once linked (nullptr: the link reports itself).
  std::function<void(std::function<void()> onSuccess)> logOnFacebook;

  static LoginLinks& Of(engine::Engine& engine);
};

// Gives every install a backend account without asking the player: at
// start-up it logs in with a custom id of the device (the backend makes the
// account when the id is new), then settles each cloud-save record against
// the local profile: the cloud copy replaces local data, or local data is
// pushed. It also loads the title configuration after every login, looks
// the country up when the profile has no flag, names a new player and
// refreshes the display name and avatar once a week.
//
// A request while a login runs joins that login; a login with another
// custom id waits for it and then runs. Each request hears exactly one
// outcome, success or failure. On the application root; main thread only.
class LoginController : public engine::Component {
 public:
  using Action = std::function<void()>;

  // The live controller on the application root, or nullptr.
  static LoginController* Find();

  // The backend title the Google login names (a setting); this login names
  // none, the client's own title serves.
  std::string PlayFabTitleId;

  // A backend login has succeeded in this run (the engine's run).
  static bool IsConnected();
  // Both records are reconciled.
  static bool isSyncingData();

  // Start-up: both records unreconciled, then a login with the device's id;
  // it runs on in the background.
  void Init();
  void LoginPlayFab(Action onLoginSuccess, Action onError);
  // With a given custom id (moving the device to another account).
  void LoginPlayFab(std::string customID, Action onLoginSuccess, Action onError);
  // The re-login of the rest of the game; onLoadConfigDone runs once the
  // title configuration is there.
  void ReLoginPlayFab(Action onLoginSuccess, Action errorAction, Action onLoadConfigDone);

  // The login buttons: FB and GG start their social login; any other does
  // nothing.
  void Login(TypeLogin type);
  // Online and not logged in socially yet: the social network's login and
  // account link (after a backend login when there is none), then event
  // ON_LOGIN_GG_OR_FB_COMPLETE.
  void LoginFBHandle();
  // Online: the platform's Google sign-in.
  void OnClickLoginGoogle();
  void OnClickLoginGameCenter() {}

  bool isTryLogin() const { return _isTryLogin; }
  // The custom id of the login under way or last made (after a redirect,
  // the account it went to).
  const std::string& customId() const { return customId_; }
  bool IsLoginPlayfab() const { return IsConnected(); }

  // The last five characters of a backend id, last first; "00000" for none.
  static std::string GetLastFiveCharOfId(std::string_view id);
  // Stores a non-empty name as the profile name, then sends the profile
  // name as the display name other players see (logged in only); a failure
  // goes to onFail when given.
  static void SaveName(std::string_view name, Action onFail = nullptr);
  // Sends `name` as the display name, when logged in.
  static void SendDisplayName(std::string_view name, Action onFail = nullptr);

 protected:
  virtual void LoginSuccess(const cloud::LoginResult& result);
  virtual void RegisterError(const cloud::CloudError& error);

 private:
  struct Request {
    std::string customId;
    Action onLoginSuccess;
    Action onError;
  };

  void Attempt(std::string customId, bool reportErrors, Action onLoginSuccess, Action onError, Action onConfig);
  void StartNextWaiting();
  void SendLogin();
  void ReadRecords(const std::string& playerId);
  void SettlePlayerData(std::optional<PlayerData> cloudRecord);
  void SettleHomeDecor(std::optional<HomeDecorPlayerData> cloudRecord);
  void NewAccount(const std::string& playerId);
  void LoginSuccessHandle();
  void ConfigFailed();
  void FailAttempt();
  bool Current(int attempt) const { return _isTryLogin && attempt_ == attempt; }

  bool _isTryLogin = false;
  std::vector<Action> _onLoginSuccess;
  std::vector<Action> _onLoginFail;
  std::vector<Action> _onLoadConfigDone;
  // Logins with another custom id, in the order asked, each waiting for the
  // one before.
  std::vector<Request> waiting_;
  std::string customId_;
  bool reportErrors_ = false;
  // The custom id noted at the login's success; a record linked to another
  // id redirects the device there, once per attempt.
  std::string notedId_;
  bool redirected_ = false;
  bool completed_ = false;
  // The title configuration answered this attempt's login.
  bool configAnswered_ = false;
  // Changes with every new login request sent (a redirect included), so
  // that answers to an earlier one are dropped.
  int attempt_ = 0;
  engine::RoutineHandle syncWait_;
};

}  // namespace online
