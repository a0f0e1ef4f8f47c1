#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_client.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace online {

// Gives every install a backend account without asking the player: at
// start-up it logs in with a custom id of the device (the backend makes the
// account when the id is new), then settles each cloud-save record against
// the local profile: the cloud copy replaces local data, or local data is
// pushed. A request while a login runs joins that login. On the application
// root; main thread only.
class LoginController : public engine::Component {
 public:
  using Action = std::function<void()>;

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

  bool isTryLogin() const { return _isTryLogin; }
  bool IsLoginPlayfab() const { return IsConnected(); }

  // The last five characters of a backend id, last first; "00000" for none.
  static std::string GetLastFiveCharOfId(std::string_view id);
  // Stores a non-empty name as the profile name (which sends it on).
  static void SaveName(std::string_view name);

 protected:
  virtual void LoginSuccess(const cloud::LoginResult& result);
  virtual void RegisterError(const cloud::CloudError& error);

 private:
  void Attempt(std::string customId, bool reportErrors, Action onLoginSuccess, Action onError, Action onConfig);
  void SendLogin();
  void SettlePlayerData(std::optional<std::string> json);
  void SettleHomeDecor(std::optional<std::string> json);
  void NewAccount(const std::string& playerId);
  void LoginSuccessHandle();
  void FailAttempt();

  bool _isTryLogin = false;
  std::vector<Action> _onLoginSuccess;
  std::vector<Action> _onLoginFail;
  std::vector<Action> _onLoadConfigDone;
  std::string customId_;
  bool reportErrors_ = false;
  // The custom id noted at the login's success; a record linked to another
  // id redirects the device there, once per attempt.
  std::string notedId_;
  bool redirected_ = false;
  bool completed_ = false;
  int attempt_ = 0;
  engine::RoutineHandle syncWait_;
};

}  // namespace online
