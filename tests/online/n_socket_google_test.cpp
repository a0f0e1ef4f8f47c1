// The Google account link of the socket client, on the real game with its
// embedded backend: the link, the choice after an identity another account
// holds, and where the profile and the records end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/support/game_run.h"
#include "online/login_controller.h"
#include "online/n_socket.h"
#include "online/player_data.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/device/identity.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "shell/core/event_dispatcher.h"
#include "shell/core/event_id.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/waiting_box.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_fader.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace online {
namespace {

using app::testing::GameRun;
using shell::EventID;
using shell::UseProfile;

constexpr const char* kGoogleId = "g-4411";
constexpr const char* kPicture = "https://pictures.example/google/gina.png";

// Prepares the preference file before the game exists: a player at level 7 with save version 50.
// The level differs from the 40 that the other account gets below, so a test can tell whose
// progress ended up in the profile. The open store is handed to the caller, which passes it on to
// the game run.
std::unique_ptr<engine::Prefs> Played(const std::filesystem::path& folder) {
  auto prefs = engine::Prefs::OpenFile(folder);
  UseProfile profile(*prefs);
  profile.SetVersionData(50);
  profile.SetNamePlayer("Local");
  profile.SetCurrentLevel(7);
  prefs->Save();
  return prefs;
}

// One device of a player at level 7, started and logged in.
class GoogleLinkTest : public ::testing::Test {
 protected:
  // `folder` and `log` are declared before `run`: the initialiser reads the folder's path, and the
  // log has to listen while the game starts.
  GoogleLinkTest() : run(folder.path(), Played(folder.path() / "prefs")) {}

  void SetUp() override {
    run.Start();
    // Waits until the level scene is up with no fade, the client is connected, the login attempt
    // has ended and isSyncingData() reads true. A link begun earlier would overlap the start-up
    // login.
    ASSERT_TRUE(run.FramesUntil(
        [&] {
          LoginController* login = LoginController::Find();
          return run.scene() == "GamePlay" && !shell::SceneFader::IsFading() && login &&
                 LoginController::IsConnected() && !login->isTryLogin() && LoginController::isSyncingData();
        },
        15));
    // The backend itself, shared with the game's client. Calls on it answer at once, without
    // frames, so the helpers below can change or read accounts without the game taking part.
    core = run.cloud->sharedCore();
    me = run.cloud->playerId();
    subscription = shell::EventDispatcher::Instance().RegisterListener(
        EventID::ON_LOGIN_GG_OR_FB_COMPLETE, [this](const shell::EventPayload&) { ++completed; });
    // An object of the current scene. Loading a scene anew drops it, so Reloaded() can tell a
    // reload of GamePlay from staying in it, which the scene's name cannot.
    run.engine().CreateObject("SceneMark");
  }

  std::string customId() { return device::LoginSecret(run.engine()) + "1"; }
  bool Reloaded() { return run.app().Find("SceneMark") == nullptr; }
  shell::ConfirmBox* Confirm() {
    shell::ConfirmBox* box = shell::ConfirmBox::instance();
    return box && box->object().activeSelf() ? box : nullptr;
  }
  bool Waiting() {
    shell::WaitingBox* box = shell::WaitingBox::instance();
    return box && box->object().activeSelf();
  }
  // The sign-in's answer, with a fresh code for the identity; the overlay
  // is up while the link is asked.
  void SignIn(std::string code = {}) {
    if (code.empty()) code = core->IssueGoogleAuthCode(kGoogleId);
    codes.push_back(code);
    NSocket::Instance().OnLoginGoogle(kGoogleId, "Gina", kPicture, code);
    EXPECT_TRUE(Waiting());
    EXPECT_TRUE(shell::WaitingBox::instance()->timeoutRunning());
  }
  // Another account holding the identity, with a main record at `level`.
  std::string ClaimElsewhere(int level) {
    cloud::Reply<cloud::LoginResult> login = core->LoginWithCustomId({"other-device", true});
    EXPECT_TRUE(login.ok());
    // Takes the text of a record built here and replaces just the level and the name, so it reads
    // back like any other main record. The identity is then linked with a code of its own.
    engine::Json record = engine::Json::parse(PlayerData().ToJson());
    record.update(engine::Json{{"currentLevel", level}, {"namePlayer", "Elsewhere"}});
    cloud::UpdateUserDataRequest write;
    write.data["DATA_NORMAL_PLAYER"] = record.dump();
    EXPECT_TRUE(core->UpdateUserData(login.result->sessionTicket, write).ok());
    EXPECT_TRUE(core->LinkGoogleAccount(login.result->sessionTicket, {core->IssueGoogleAuthCode(kGoogleId)}).ok());
    return login.result->playerId;
  }
  // The data the backend holds for this device's account.
  std::map<std::string, cloud::UserDataRecord> Stored() {
    // Opens another session for the same account. The `false` keeps a wrong id from creating a new
    // account; the result is then an empty map.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithCustomId({customId(), false});
    if (!login.ok()) return {};
    cloud::Reply<cloud::GetUserDataResult> data = core->GetUserData(login.result->sessionTicket, {});
    return data.ok() ? data.result->data : std::map<std::string, cloud::UserDataRecord>{};
  }
  engine::Json StoredMain() {
    auto data = Stored();
    auto it = data.find("DATA_NORMAL_PLAYER");
    // An empty object when nothing is stored yet, so a wait can poll for the name from before the
    // first push.
    return it == data.end() ? engine::Json::object() : engine::Json::parse(it->second.value);
  }
  // Who holds the identity.
  std::string Holder() {
    // Asks by logging in with a fresh code, since a code that has linked an account is refused
    // afterwards. When no account holds the identity the login fails and the result is an empty
    // string.
    cloud::Reply<cloud::LoginResult> login = core->LoginWithGoogleAccount({"", core->IssueGoogleAuthCode(kGoogleId)});
    return login.ok() ? login.result->playerId : std::string();
  }
  // No code reached the store, the preference file or the log.
  void ExpectNoCodeKept() {
    // Saved first, so a code held in memory by the preferences would reach the file and be found.
    // Paths with "cloud" in them are skipped.
    run.engine().prefs().Save();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      if (!entry.is_regular_file() || entry.path().string().find("cloud") != std::string::npos) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const std::string& code : codes) EXPECT_EQ(bytes.find(code), std::string::npos) << entry.path();
    }
    for (const std::string& code : codes) EXPECT_EQ(log.Count(code), 0) << "logged";
  }

  test_support::TempFolder folder{"google-link"};
  test_support::LogCapture log;
  GameRun run;
  std::shared_ptr<cloud::BackendCore> core;
  std::string me;
  int completed = 0;
  engine::Subscription subscription;
  std::vector<std::string> codes;
};

TEST_F(GoogleLinkTest, AFreeIdentityLinksThisAccountAndPushesBothRecords) {
  SignIn();
  // The event marks the end of the link, not of the pushes, which is why the stored record is
  // waited for separately below.
  ASSERT_TRUE(run.FramesUntil([&] { return completed == 1; }, 5));
  EXPECT_FALSE(Waiting());
  EXPECT_EQ(Holder(), me);
  UseProfile profile = UseProfile::Current();
  EXPECT_TRUE(profile.IsLoggedIn());
  EXPECT_EQ(profile.NamePlayer(), "Gina");
  EXPECT_EQ(profile.AvatarLink(), kPicture);
  EXPECT_EQ(log.Count("Unldo Login"), 1);
  // The main record goes up as the profile now stands; the home record too.
  ASSERT_TRUE(run.FramesUntil([&] { return StoredMain().value("namePlayer", "") == "Gina"; }, 5));
  EXPECT_EQ(StoredMain()["currentLevel"], 7);
  EXPECT_EQ(StoredMain()["isLogin"], true);
  EXPECT_GT(Stored().count("HOME_DECOR_PLAYER_DATA"), 0u);
  EXPECT_FALSE(Reloaded());
  EXPECT_EQ(Confirm(), nullptr);
  ExpectNoCodeKept();
}

TEST_F(GoogleLinkTest, TakingTheServerProgressLogsInToTheHolderAndReloadsTheLevelScene) {
  const std::string holder = ClaimElsewhere(40);
  SignIn();
  ASSERT_TRUE(run.FramesUntil([&] { return Confirm() != nullptr; }, 5));
  EXPECT_EQ(log.Count("======== LinkedAccountAlreadyClaimed"), 1);
  shell::ConfirmBox* box = Confirm();
  EXPECT_EQ(box->titleText->text, shell::LocalizedText("s_login"));
  EXPECT_EQ(box->messegerText->text, shell::LocalizedText("s_do_you_get_data"));
  EXPECT_EQ(box->textYes->text, shell::LocalizedText("s_server"));
  EXPECT_EQ(box->textNo->text, shell::LocalizedText("s_local"));
  EXPECT_FALSE(Waiting());
  // Yes takes the server's copy: the client logs in to the holder's account, with its level 40,
  // and the scene loads again. ON_LOGIN_GG_OR_FB_COMPLETE is not sent on this path, so `completed`
  // stays 0.
  box->yesBtn->Click();
  EXPECT_TRUE(Waiting());
  ASSERT_TRUE(run.FramesUntil([&] { return Reloaded(); }, 15));
  EXPECT_EQ(log.Count("LoginSuccess"), 1);
  EXPECT_EQ(log.Count("=====================R.PlayFabId:" + holder), 1);
  EXPECT_EQ(log.Count("Login Success"), 1);
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), 40) << "the holder's progress is loaded";
  EXPECT_TRUE(UseProfile::Current().IsLoggedIn());
  EXPECT_EQ(run.scene(), "GamePlay");
  EXPECT_EQ(Holder(), holder);
  EXPECT_EQ(completed, 0);
  ExpectNoCodeKept();
}

TEST_F(GoogleLinkTest, ACodeThatExpiredBeforeTheChoiceEndsWithTheLoginsMessage) {
  ClaimElsewhere(40);
  SignIn();
  ASSERT_TRUE(run.FramesUntil([&] { return Confirm() != nullptr; }, 5));
  // Now plus the whole lifetime lies past the end of a code issued a moment ago. The time is
  // captured by value, so the backend's clock stands still from here. The link attempt came before
  // the change, so the code was still good then and fails at the login that follows the choice.
  const auto later = std::chrono::system_clock::now() + cloud::BackendCore::kGoogleAuthCodeLifetime;
  core->SetClock([later] { return later; });
  Confirm()->yesBtn->Click();
  ASSERT_TRUE(run.FramesUntil([&] { return log.Count("======== The Google sign-in code is not valid") == 1; }, 5));
  EXPECT_FALSE(Waiting());
  run.Frames(3);
  EXPECT_FALSE(Reloaded());
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), 7);
  EXPECT_FALSE(UseProfile::Current().IsLoggedIn());
  core->SetClock(nullptr);
  ExpectNoCodeKept();
}

TEST_F(GoogleLinkTest, KeepingTheLocalProgressPushesItAndEndsTheLogin) {
  const std::string holder = ClaimElsewhere(40);
  SignIn();
  ASSERT_TRUE(run.FramesUntil([&] { return Confirm() != nullptr; }, 5));
  // No keeps the local copy: this account's record goes up at level 7 and the profile counts as
  // logged in, although the identity still belongs to the other account. The end is announced by
  // the same event as a link that succeeded.
  Confirm()->noBtn->Click();
  ASSERT_TRUE(run.FramesUntil([&] { return completed == 1; }, 5));
  EXPECT_FALSE(Waiting());
  EXPECT_FALSE(Reloaded());
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), 7);
  EXPECT_TRUE(UseProfile::Current().IsLoggedIn());
  EXPECT_EQ(Holder(), holder) << "the identity stays where it was";
  ASSERT_TRUE(run.FramesUntil([&] { return StoredMain().value("namePlayer", "") == "Gina"; }, 5));
  EXPECT_EQ(StoredMain()["currentLevel"], 7);
  EXPECT_GT(Stored().count("HOME_DECOR_PLAYER_DATA"), 0u);
  ExpectNoCodeKept();
}

TEST_F(GoogleLinkTest, AnyOtherFailureEndsWithItsLogLineAndNothingElse) {
  struct Case {
    const char* what;
    std::string code;
    const char* line;
  };
  const std::string used = core->IssueGoogleAuthCode(kGoogleId);
  // A login that finds no account does not use the code up: the same code links the spare account
  // just below.
  ASSERT_TRUE(core->LoginWithGoogleAccount({"", used}).error.code == cloud::ErrorCode::kAccountNotFound);
  // A code already used: it linked a spare account, which has since taken
  // another identity, so the identity is free again.
  const std::string third = core->LoginWithCustomId({"third", true}).result->sessionTicket;
  ASSERT_TRUE(core->LinkGoogleAccount(third, {used}).ok());
  // Linking a second identity replaces the first on the spare account. That frees kGoogleId while
  // `used` stays spent, so the refusal below can only be about the code.
  ASSERT_TRUE(core->LinkGoogleAccount(third, {core->IssueGoogleAuthCode("g-third")}).ok());
  const std::vector<Case> cases = {
      {"a made-up code", std::string(64, 'c'), "======== InvalidSocialToken"},
      {"a used code", used, "======== InvalidSocialToken"},
  };
  // The log is not cleared between cases and both expect the same line, so the count to wait for
  // grows: 1 for the first case, 2 for the second.
  int lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SignIn(c.code);
    ++lines;
    ASSERT_TRUE(run.FramesUntil([&] { return log.Count(c.line) == lines; }, 5));
    run.Frames(3);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(Confirm(), nullptr);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(Reloaded());
    EXPECT_FALSE(UseProfile::Current().IsLoggedIn()) << "the button stays to try again";
  }
  EXPECT_EQ(Holder(), std::string()) << "the identity went to no account";
  ExpectNoCodeKept();
}

}  // namespace
}  // namespace online
