#pragma once

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"

namespace cloud {
class CloudClient;
struct CloudError;
}  // namespace cloud

namespace engine {
class Engine;
}

namespace ui {
class InputField;
class Text;
}  // namespace ui

namespace devtools {

// Where the numbered test accounts live and how they are named. Taken from
// the developer's environment, never from the build: the password prefix has
// no value until one is set, so nothing here opens accounts on a backend
// somebody else runs.
struct LoginCloneSettings {
  static constexpr const char* kAccountPrefixVariable = "PERCHLINE_TEST_ACCOUNT_PREFIX";
  static constexpr const char* kMailDomainVariable = "PERCHLINE_TEST_ACCOUNT_DOMAIN";
  static constexpr const char* kPasswordPrefixVariable = "PERCHLINE_TEST_ACCOUNT_PASSWORD_PREFIX";

  std::string accountPrefix = "perchtest";
  std::string mailDomain = "accounts.invalid";
  // Six decimal digits; empty until the developer sets one.
  std::string passwordPrefix;
  // Display names of the runs (ends in '_') and user names of the single
  // registration.
  std::string displayPrefix = "Tester_";
  std::string userNamePrefix = "tester";

  static LoginCloneSettings FromEnvironment();
  // Why the numbered accounts cannot be made with these; nothing when they can.
  std::optional<std::string> Problem() const;

  std::string UserName(int number) const;
  std::string Email(int number) const;
  std::string Password(int number) const;
};

// The test-account cloner: fills the backend the game plays on with
// numbered test accounts, or logs them in again, one every 5 seconds, and
// gives each a display name; besides, one account by typed e-mail and
// password can be registered or logged in, and the title configuration read.
// It works on a backend session of its own, so the player's login, profile
// and statistics stay as they are; what it learns goes to the log. Its scene
// is registered in development builds only.
class LoginClone : public engine::Component {
 public:
  static constexpr int kFirstAccount = 200000;
  static constexpr int kLastAccount = 200100;
  static constexpr double kStepSeconds = 5;
  static constexpr int kMaxNames = 100;

  // ---- designer values ----
  LoginCloneSettings settings;
  engine::Ref<ui::InputField> emailField, passwordField, userNameField;
  engine::Ref<ui::Text> status;

  // ---- state ----
  std::string userEmail, userPass, userName;
  int coutn = kFirstAccount;
  int count = 0;

  ~LoginClone() override;

  void TakeUserName(std::string text) { userName = std::move(text); }
  void TakeUserEmail(std::string text) { userEmail = std::move(text); }
  void TakeUserPass(std::string text) { userPass = std::move(text); }
  // The typed fields become the values above.
  void ReadFields();

  // The registration run and the login run over the numbered accounts.
  // Either refuses (logged) while the settings cannot make accounts.
  bool OnButton();
  bool OnbtnLogginAndPvPScore();
  void HandelRegister();
  // Logs in the typed account; once the backend has taken the login, posts a
  // random duel score for that account and reads the title configuration.
  void LoginWithEmail();
  void GetTest();
  void ChangeSence();
  void Back();

  bool running() const { return run_.has_value(); }
  // The player the cloner's session acts for; empty before a login.
  std::string testPlayerId() const;

  // The cloner's own session on the game's backend (the embedded one, or
  // the server the game was started with).
  static std::unique_ptr<cloud::CloudClient> NewSession(engine::Engine& engine);

 protected:
  void OnCreated() override;

 private:
  enum class Run { kRegister, kLogin };
  bool StartRun(Run run);
  engine::Routine Steps(Run run);
  void Register(int number);
  void Login(int number);
  void SendDisplayName();
  void SetStatus(std::string line);
  int Random(int low, int high);

  std::unique_ptr<cloud::CloudClient> client_;
  std::optional<Run> run_;
  engine::RoutineHandle routine_;
  std::mt19937 random_{std::random_device{}()};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

inline constexpr const char* kLoginCloneScene = "DevToolsAccounts";
void RegisterLoginClone(engine::Engine& engine);

}  // namespace devtools
