// The test-account cloner in the running game, reached from the developer
// tools, against the game's embedded backend with a throwaway profile: the
// numbered runs, the single-account actions, and that the player's own
// login, profile and statistics are left alone. Development builds only, as
// the panel is.
#ifndef NDEBUG

#include "devtools/panels/login_clone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "devtools/support/panel_run.h"
#include "online/login_controller.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace devtools {
namespace {

using engine::Log;

// Drives the account cloner by its panel's buttons and then checks the outcome on the embedded
// backend itself, with direct logins and leaderboard reads. Open brings the game to the panel and
// records the player's id and profile text; ExpectPlayerLeftAlone compares against that record, so
// it means something only after Open. Tests that need usable accounts put these settings into the
// opened panel before pressing a button, which gives each numbered account a known address and
// password. What a run or a request did is followed through the captured log.
LoginCloneSettings TestSettings() {
  LoginCloneSettings settings;
  settings.accountPrefix = "clone";
  settings.mailDomain = "accounts.invalid";
  settings.passwordPrefix = "402917";
  return settings;
}

// Compares whole lines at error level. A text as short as "ok" could turn up inside a longer
// message, so a search for a part of a line would end a wait too early.
bool HasLine(const test_support::LogCapture& log, const std::string& line) {
  for (const std::string& l : log.lines(Log::Level::kError)) {
    if (l == line) return true;
  }
  return false;
}

class LoginCloneTest : public testing::PanelTest {
 protected:
  LoginCloneTest() : PanelTest("login-clone") {}
  void Type(const std::string& field, std::string text) { TypeAt("LoginCloneUI/" + field, std::move(text)); }
  // The panel, reached the way a developer does, once the game has logged in.
  LoginClone& Open() {
    run.Start();
    Reach("GamePlay");
    // The player id read next is settled only when the login is connected and no attempt is still
    // under way; read sooner, it could be missing or change later.
    EXPECT_TRUE(run.FramesUntil([&] {
      online::LoginController* login = online::LoginController::Find();
      return login && online::LoginController::IsConnected() && !login->isTryLogin();
    }, 8));
    playerId = cloud::CloudClient::Of(run.engine()).playerId();
    EXPECT_TRUE(Tap("GameUI/TestPanel/ToolsBtn"));
    Reach("DevTools");
    EXPECT_TRUE(Tap("DevToolsUI/AccountsBtn"));
    Reach(kLoginCloneScene);
    engine::Object* canvas = run.engine().Find("LoginCloneUI");
    LoginClone* panel = canvas ? canvas->GetComponent<LoginClone>() : nullptr;
    EXPECT_NE(panel, nullptr);
    // Taken after the login has finished, so that what the login itself writes to the profile is
    // not mistaken for the cloner's work.
    profileBefore = Profile();
    return *panel;
  }
  // Calls made here go straight to the backend and not through the game's client, so a test can
  // log in as other accounts while the client keeps the player's session.
  cloud::BackendCore& core() { return *run.cloud->sharedCore(); }
  // The account's session ticket, logged in straight on the backend; empty
  // when its password does not open it.
  std::string LoginAs(const LoginCloneSettings& s, int number) {
    cloud::Reply<cloud::LoginResult> in = core().LoginWithEmailAddress({s.Email(number), s.Password(number)});
    return in.ok() ? in.result->sessionTicket : std::string();
  }
  // Gives -1 for a player without a row, which keeps "never posted" apart from a posted score of
  // 0. One page is asked for, from position 0 with at most 100 rows, so a player further down
  // would also read as -1.
  int Score(const std::string& ticket, const std::string& player) {
    cloud::Reply<cloud::GetLeaderboardResult> board = core().GetLeaderboard(ticket, {"PvPScore", 0, 100, {}});
    EXPECT_TRUE(board.ok());
    if (board.ok()) {
      for (const auto& row : board.result->leaderboard) {
        if (row.playFabId == player) return row.statValue;
      }
    }
    return -1;
  }
  // What the cloner must never change of the player.
  std::string Profile() {
    shell::UseProfile profile = shell::UseProfile::Current();
    return std::to_string(profile.ScorePvP()) + "/" + profile.NamePlayer() + "/" + profile.PlayFabId();
  }
  void ExpectPlayerLeftAlone() {
    EXPECT_EQ(cloud::CloudClient::Of(run.engine()).playerId(), playerId) << "the game's session is the player's";
    EXPECT_EQ(Profile(), profileBefore);
    // The board needs a session ticket to be read. This separate login supplies one without
    // touching the session that was just checked.
    cloud::Reply<cloud::LoginResult> probe = core().LoginWithCustomId({"probe-device", true});
    ASSERT_TRUE(probe.ok());
    EXPECT_EQ(Score(probe.result->sessionTicket, playerId), -1) << "the player has no duel score";
  }

  std::string playerId;
  std::string profileBefore;
};

TEST(LoginCloneSettingsTest, TheAccountsComeFromTheEnvironmentAndThePasswordPrefixHasNoDefault) {
  // All three are cleared first, since values left in the environment of the test process would
  // decide the result.
  unsetenv(LoginCloneSettings::kPasswordPrefixVariable);
  unsetenv(LoginCloneSettings::kAccountPrefixVariable);
  unsetenv(LoginCloneSettings::kMailDomainVariable);
  EXPECT_TRUE(LoginCloneSettings::FromEnvironment().passwordPrefix.empty());
  EXPECT_TRUE(LoginCloneSettings::FromEnvironment().Problem());

  setenv(LoginCloneSettings::kPasswordPrefixVariable, "730164", 1);
  setenv(LoginCloneSettings::kAccountPrefixVariable, "qa", 1);
  setenv(LoginCloneSettings::kMailDomainVariable, "lab.invalid", 1);
  // The settings hold their own copies of the values, so the variables can be removed before the
  // checks and do not leak into later tests of the same process.
  const LoginCloneSettings s = LoginCloneSettings::FromEnvironment();
  unsetenv(LoginCloneSettings::kPasswordPrefixVariable);
  unsetenv(LoginCloneSettings::kAccountPrefixVariable);
  unsetenv(LoginCloneSettings::kMailDomainVariable);
  EXPECT_FALSE(s.Problem());
  EXPECT_EQ(s.UserName(200001), "qa200001");
  EXPECT_EQ(s.Email(200001), "qa200001@lab.invalid");
  EXPECT_EQ(s.Password(200001), "730164200001");
}

TEST_F(LoginCloneTest, WithoutAPasswordPrefixSetNoRunStarts) {
  // Must come before Open, so that the panel cannot pick up a usable prefix from the environment.
  unsetenv(LoginCloneSettings::kPasswordPrefixVariable);
  LoginClone& panel = Open();
  ASSERT_TRUE(panel.settings.Problem()) << "no password prefix is built in";
  test_support::LogCapture log;
  ASSERT_TRUE(Tap("LoginCloneUI/RegisterRunBtn"));
  ASSERT_TRUE(Tap("LoginCloneUI/LoginRunBtn"));
  EXPECT_FALSE(panel.running());
  EXPECT_TRUE(log.Has(LoginCloneSettings::kPasswordPrefixVariable, Log::Level::kError));
  // Longer than the 5 seconds a run waits before its first step, so a run that had started despite
  // the refusal would have had time to act.
  run.Advance(6);
  LoginCloneSettings s = panel.settings;
  s.passwordPrefix = "000000";
  EXPECT_TRUE(LoginAs(s, LoginClone::kFirstAccount + 1).empty()) << "no account was made";
  // Prefixes that are not six digits are refused as well.
  for (const char* bad : {"12345", "1234567", "12a456"}) {
    // One digit short, one digit over, and the right length with a letter in it: both the length
    // and the digits are checked.
    s.passwordPrefix = bad;
    EXPECT_TRUE(s.Problem()) << bad;
  }
}

TEST_F(LoginCloneTest, TheRegistrationRunMakesAccountsOneAboveTheStartToTheLastAndTheLoginRunNamesThemAgain) {
  LoginClone& panel = Open();
  panel.settings = TestSettings();
  const LoginCloneSettings s = panel.settings;
  // An account of the run that exists already: its registration fails and
  // the run goes on.
  ASSERT_TRUE(core().RegisterPlayFabUser({s.Email(200005), "taken-1", s.UserName(200005)}).ok());
  // Shortens the run's waits fifty times. Time limits below are in unscaled time: advancing 4.0 /
  // 50 = 0.08 passes 4 scaled seconds, still inside the first step's wait, so the counter has not
  // moved.
  run.engine().time().SetTimeScale(50);

  test_support::LogCapture log;
  ASSERT_TRUE(Tap("LoginCloneUI/RegisterRunBtn"));
  ASSERT_TRUE(panel.running());
  // The first step waits its 5 seconds.
  run.Advance(4.0 / 50);
  EXPECT_EQ(panel.coutn, LoginClone::kFirstAccount);
  ASSERT_TRUE(run.FramesUntil([&] { return !panel.running(); }, 20));
  // A few frames past the end, so that a late reply or an extra step would still show in the
  // counts below.
  run.Frames(5);
  EXPECT_EQ(panel.coutn, LoginClone::kLastAccount);
  EXPECT_EQ(log.Count("==============1000OK"), 1);
  EXPECT_EQ(log.Count("noOK"), 1) << "only the account that existed";
  EXPECT_EQ(panel.count, 99);

  // The range leaves out its start and includes its end: neither kFirstAccount nor the number
  // after kLastAccount may open, while the first, a middle and the last number of the run must.
  EXPECT_TRUE(LoginAs(s, LoginClone::kFirstAccount).empty()) << "the start value itself is no account";
  EXPECT_TRUE(LoginAs(s, LoginClone::kLastAccount + 1).empty());
  EXPECT_TRUE(LoginAs(s, 200005).empty()) << "the existing account kept its own password";
  for (int number : {LoginClone::kFirstAccount + 1, 200050, LoginClone::kLastAccount}) {
    EXPECT_FALSE(LoginAs(s, number).empty()) << number;
  }
  // The ticket of one account made by the run is enough to read the whole board, which has to be
  // empty for all of them.
  const std::string last = LoginAs(s, LoginClone::kLastAccount);
  cloud::Reply<cloud::GetLeaderboardResult> none = core().GetLeaderboard(last, {"PvPScore", 0, 100, {}});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.result->leaderboard.empty()) << "the runs post no scores";

  // The login run: the same accounts, a display name each; the count stops at 100.
  log.Clear();
  ASSERT_TRUE(Tap("LoginCloneUI/LoginRunBtn"));
  EXPECT_EQ(panel.coutn, LoginClone::kFirstAccount);
  ASSERT_TRUE(run.FramesUntil([&] { return !panel.running(); }, 20));
  run.Frames(5);
  EXPECT_EQ(log.Count("==============1000OK"), 1);
  // One name fewer than there are accounts: 200005 was registered with "taken-1", so the password
  // built from its number is refused, which is also the single "noOK" below.
  EXPECT_EQ(log.Count("==============HandleSendData"), 99);
  EXPECT_EQ(log.Count("noOK"), 1);
  // The count stood at 99 before this run and 99 more names were logged, yet it ends at kMaxNames:
  // it is held at that limit and does not grow with every name.
  EXPECT_EQ(panel.count, LoginClone::kMaxNames);
  run.engine().time().SetTimeScale(1);
  ExpectPlayerLeftAlone();
}

TEST_F(LoginCloneTest, TheSingleLoginPostsItsScoreForTheAccountItLoggedInOnlyOnceLoggedIn) {
  LoginClone& panel = Open();
  test_support::LogCapture log;

  // A typed account registered, then logged in with a wrong password: no score anywhere.
  Type("EmailField", "qa.one@accounts.invalid");
  Type("PasswordField", "right-pass");
  ASSERT_TRUE(Tap("LoginCloneUI/RegisterBtn"));
  ASSERT_TRUE(run.FramesUntil([&] { return HasLine(log, "ok"); }, 2));
  // Kept now, because the board's rows are matched by this id in both login attempts below.
  const std::string account = panel.testPlayerId();
  ASSERT_FALSE(account.empty());
  Type("PasswordField", "wrong-pass");
  ASSERT_TRUE(Tap("LoginCloneUI/LoginBtn"));
  ASSERT_TRUE(run.FramesUntil([&] { return log.Has("noOK", Log::Level::kError); }, 2));
  // Extra frames after the refusal give a wrongly sent score time to arrive; without them its
  // absence would prove little.
  run.Frames(10);
  EXPECT_FALSE(log.Has("Sync Data Success"));
  cloud::Reply<cloud::LoginResult> own = core().LoginWithEmailAddress({"qa.one@accounts.invalid", "right-pass"});
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(Score(own.result->sessionTicket, account), -1);

  // The right password: the score goes to that account, and the title
  // configuration is read.
  Type("PasswordField", "right-pass");
  ASSERT_TRUE(Tap("LoginCloneUI/LoginBtn"));
  ASSERT_TRUE(run.FramesUntil([&] { return log.Has("Sync Data Success: PvPScore", Log::Level::kError); }, 2));
  EXPECT_TRUE(log.Has("GetTest", Log::Level::kError));
  ASSERT_TRUE(run.FramesUntil([&] { return log.Has("GetStoreItems", Log::Level::kError); }, 2));
  // The posted value is not fixed, so only its range is checked. The same number must then appear
  // in the log line, which ties the message to the row on the board.
  const int score = Score(own.result->sessionTicket, account);
  EXPECT_GE(score, 0);
  EXPECT_LE(score, 98);
  EXPECT_TRUE(log.Has("Sync Data Success: PvPScore " + std::to_string(score), Log::Level::kError));
  ExpectPlayerLeftAlone();

  // A registration under a taken address is refused and logged.
  log.Clear();
  // The fields still hold the address and password typed earlier, so this press registers the same
  // account a second time.
  ASSERT_TRUE(Tap("LoginCloneUI/RegisterBtn"));
  ASSERT_TRUE(run.FramesUntil([&] { return log.Has("noOK", Log::Level::kError); }, 2));
  EXPECT_TRUE(log.Has("EmailAddressNotAvailable", Log::Level::kError));

  ASSERT_TRUE(Tap("LoginCloneUI/GamePlayBtn"));
  Reach("GamePlay");
}

}  // namespace
}  // namespace devtools

#endif
