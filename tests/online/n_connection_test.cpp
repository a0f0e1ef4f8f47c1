/*
 * Drives record pushes, record reads and leaderboard reads through the static calls of NConnection
 * and checks what the callbacks report, what the profile holds afterwards and what the backend
 * stored. Time moves as a test steps frames, so an answer or a time-out shows up after Step,
 * Advance or Until. A push test logs in, builds a record from the profile, sets the backend's
 * latency or next error, pushes, and advances past the moment in question. The profile is shared
 * state: the pushes and the assertions both work on the one UseProfile::Current() opens.
 */
#include "online/n_connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/home_decor_player_data.h"
#include "online/player_data.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/popups/shell_templates.h"
#include "shell/popups/waiting_box.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace online {
namespace {

using shell::UseProfile;

// A game with the embedded backend and no application root: the pushes here
// find their client logged in and their record reconciled, so none of them
// needs a login.
class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest() : app(Options()) {
    device = &device::LocalDevice::InstallOn(app.engine());
    cloud = &cloud::LocalCloudClient::InstallOn(app.engine());
    shell::RegisterShellTemplates(app.engine());
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  // Logs in through the client and writes the player id to the profile as a step of its own, since
  // no login controller runs here. Returns an empty string if no login succeeded within Until's
  // limit.
  std::string LogIn(const std::string& customId = "device-1") {
    std::optional<std::string> me;
    cloud->LoginWithCustomId({customId, true}, [&](const cloud::LoginResult& r) { me = r.playerId; }, nullptr);
    Until([&] { return me.has_value(); });
    UseProfile::Current().SetPlayFabId(me.value_or(""));
    return me.value_or("");
  }
  // Frames until `done`, at most ten seconds of game time.
  template <typename Pred>
  bool Until(Pred done) {
    for (int i = 0; i < 600 && !done(); ++i) app.Step();
    return done();
  }
  // Reads one key of the logged-in player's own data back from the backend. `answered` is kept
  // apart from the value because a key that is not there leaves the value empty, and waiting on
  // the value would then run all 600 frames.
  std::optional<std::string> Stored(std::string_view key) {
    std::optional<std::string> value;
    bool answered = false;
    cloud->GetUserData({}, [&](const cloud::GetUserDataResult& r) {
      answered = true;
      if (auto it = r.data.find(std::string(key)); it != r.data.end()) value = it->second.value;
    }, nullptr);
    Until([&] { return answered; });
    return value;
  }
  // A record whose isSyncData is already true, so an unforced push sends it without first asking
  // for a login and a cloud sync.
  template <typename Record>
  std::shared_ptr<Record> Reconciled() {
    auto record = std::make_shared<Record>();
    record->isSyncData = true;
    return record;
  }

  test_support::LogCapture log;
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  cloud::LocalCloudClient* cloud = nullptr;
};

// What one push reported.
struct Outcome {
  int successes = 0;
  int failures = 0;
  int done = 0;
  std::optional<cloud::CloudError> error;
  // The callbacks capture `this`, so an Outcome must stay where it is, neither copied nor moved,
  // until the last answer of its push has come in.
  BaseData::SaveSuccess ok() {
    return [this](const cloud::UpdateUserDataResult&) { ++successes; };
  }
  BaseData::SaveFail fail() {
    return [this](const cloud::CloudError& e) {
      ++failures;
      error = e;
    };
  }
  NConnection::Action onDone() {
    return [this] { ++done; };
  }
};

TEST_F(ConnectionTest, ALateAnswerAfterTheTimeOutIsOneFailureInTheConnectionShape) {
  LogIn();
  // Two seconds of latency against the one-second time-out passed below: the failure is due at 1
  // s, the backend's answer at 2 s.
  cloud->knobs().SetLatency(2);
  struct Case {
    const char* what;
    std::function<void(std::shared_ptr<PlayerData>, Outcome&)> push;
  };
  const std::vector<Case> cases = {
      {"background", [](auto record, Outcome& o) {
         NConnection::UpdateDataTableBackground(record, o.ok(), o.fail(), 1, false, true);
       }},
      {"behind the overlay", [](auto record, Outcome& o) {
         NConnection::UpdateDataTable(record, o.ok(), o.fail(), 1, false, true, o.onDone());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto record = Reconciled<PlayerData>();
    // The level changes after the record was built, so currentLevel reading 40 at the end shows
    // that the record was refreshed from the profile and not left as built.
    UseProfile::Current().SetCurrentLevel(40);
    Outcome outcome;
    c.push(record, outcome);
    // Stops at 1.1 s, after the time-out and before the answer. The next Advance goes on to 3.1 s,
    // which takes in the answer at 2 s while `outcome` is still in scope for the callbacks.
    app.Advance(1.1);
    ASSERT_EQ(outcome.failures, 1) << "the time-out reports at its second";
    EXPECT_EQ(outcome.error->code, cloud::ErrorCode::kConnectionError);
    EXPECT_TRUE(outcome.error->message.empty());
    // The late answer arrives; nothing more is reported.
    app.Advance(2);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_LE(outcome.done, 1);
    EXPECT_EQ(record->currentLevel, 40) << "the record is the profile's again";
    EXPECT_TRUE(log.Has("after its failure was reported"));
    // Cleared so that the second case cannot pass on the line the first one logged.
    log.Clear();
  }
  cloud->knobs().SetLatency(0);
  ASSERT_TRUE(Stored("DATA_NORMAL_PLAYER"));
  EXPECT_EQ(engine::Json::parse(*Stored("DATA_NORMAL_PLAYER"))["currentLevel"], 40) << "the backend took it late";
}

TEST_F(ConnectionTest, AForcedPushOfARecordNotReconciledGoesAtOnceWithoutALogin) {
  LogIn();
  auto record = std::make_shared<PlayerData>();
  ASSERT_FALSE(record->isSyncData);
  UseProfile::Current().SetCurrentLevel(12);
  Outcome outcome;
  NConnection::UpdateDataTableBackground(record, outcome.ok(), outcome.fail(), 5, true, true);
  ASSERT_TRUE(Until([&] { return outcome.successes + outcome.failures > 0; }));
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(engine::Json::parse(*Stored("DATA_NORMAL_PLAYER"))["currentLevel"], 12);
  EXPECT_FALSE(record->isSyncData) << "a push never reconciles a record";
}

TEST_F(ConnectionTest, AFailedTransactionUndoesOnlyWhatItsUpdaterChanged) {
  LogIn();
  UseProfile profile = UseProfile::Current();
  profile.SetCoin(100);
  profile.SetGem(7);
  // The record was last rebuilt before this change: an undo must not go back
  // past it.
  auto record = Reconciled<HomeDecorPlayerData>();
  profile.SetTickitPlayWithBirdHomeDecorFree(3);
  const int versionBefore = profile.VersionData();

  // Half a second of latency leaves room for a change while the push is out. The failure is armed
  // after the login, since it would otherwise be spent on the login call.
  cloud->knobs().SetLatency(0.5);
  cloud->knobs().FailNextCall({static_cast<int>(cloud::ErrorCode::kServiceUnavailable), "busy"});
  Outcome outcome;
  NConnection::UpdateDataTable(record, [] { UseProfile::Current().SetCoin(60); }, outcome.ok(), outcome.fail(), 5,
                               false, false, outcome.onDone());
  EXPECT_EQ(profile.Coin(), 60);
  profile.SetGem(9);  // while the push is out
  // Read after the gem change, so the upper bound below covers the undo alone: had putting the
  // coins back from 60 to 100 counted as a write, the version would end above this value.
  const int versionBeforeUndo = profile.VersionData();
  ASSERT_TRUE(Until([&] { return outcome.failures > 0; }));
  EXPECT_EQ(outcome.error->code, cloud::ErrorCode::kServiceUnavailable) << "the backend's own error";
  EXPECT_EQ(outcome.done, 1);
  EXPECT_EQ(profile.Coin(), 100) << "the updater's change is undone";
  EXPECT_EQ(profile.Gem(), 9) << "a change made since stays";
  EXPECT_EQ(profile.TickitPlayWithBirdHomeDecorFree(), 3) << "a change made before the push stays";
  EXPECT_LE(profile.VersionData(), versionBeforeUndo) << "the undo is no write of the player's";
  EXPECT_GE(profile.VersionData(), versionBefore);
  EXPECT_EQ(record->coin, 100);
}

TEST_F(ConnectionTest, ATransactionTheBackendTookLateIsUndoneAndTheUndoneRecordSentAgain) {
  LogIn();
  UseProfile profile = UseProfile::Current();
  profile.SetCoin(100);
  auto record = Reconciled<HomeDecorPlayerData>();
  // With a one-second time-out, the failure and the undo come at 1 s, the backend takes the 60 at
  // 2 s, and the corrected record goes out after that. The last Advance runs to 4.6 s, late enough
  // for that second push even if it too needs two seconds.
  cloud->knobs().SetLatency(2);
  Outcome outcome;
  NConnection::UpdateDataTable(record, [] { UseProfile::Current().SetCoin(60); }, outcome.ok(), outcome.fail(), 1,
                               false, false, nullptr);
  app.Advance(1.1);
  ASSERT_EQ(outcome.failures, 1);
  EXPECT_EQ(profile.Coin(), 100);
  app.Advance(1.5);  // the backend takes the 60 now, and hears the 100 again
  EXPECT_EQ(outcome.successes, 0);
  cloud->knobs().SetLatency(0);
  app.Advance(2);
  // Still one: the second push is the connection's own and reports nothing to the caller.
  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(engine::Json::parse(*Stored("HOME_DECOR_PLAYER_DATA"))["coin"], 100)
      << "the cloud ends as the player was told";
}

TEST_F(ConnectionTest, ATransactionWithAMinimumTimeSucceedsOnlyOnceBothAreDone) {
  LogIn();
  auto record = Reconciled<HomeDecorPlayerData>();
  Outcome outcome;
  // The last argument is the minimum time, 1 second here, apart from the 5-second time-out. At 0.5
  // s the success is held back; at 1.1 s both conditions are met and it is reported once.
  NConnection::UpdateDataTable(record, [] { UseProfile::Current().SetCoin(5); }, outcome.ok(), outcome.fail(), 5,
                               false, false, nullptr, 1.0);
  app.Advance(0.5);
  EXPECT_EQ(outcome.successes, 0) << "answered, but the minimum time is not up";
  app.Advance(0.6);
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_TRUE(log.Has("MinTimer Done"));
  EXPECT_EQ(UseProfile::Current().Coin(), 5);
}

TEST_F(ConnectionTest, APushKeepsItsOwnTimeOutWhateverTheOverlayIsAskedLater) {
  LogIn();
  // The answer would take 30 s and the test ends at 2.1 s, so the one failure can come only from
  // the push's own time-out.
  cloud->knobs().SetLatency(30);
  auto record = Reconciled<PlayerData>();
  Outcome outcome;
  NConnection::UpdateDataTable(record, outcome.ok(), outcome.fail(), 2, false, false, outcome.onDone());
  shell::WaitingBox* overlay = shell::WaitingBox::instance();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->object().activeSelf());
  // Another wait takes the overlay with a longer time-out of its own.
  overlay->ShowWaitingFor(20);
  app.Advance(2.1);
  EXPECT_EQ(outcome.failures, 1) << "the push's time-out was not lost to the overlay";
  EXPECT_EQ(outcome.done, 1);
  EXPECT_TRUE(overlay->object().activeSelf()) << "the other wait still shows";
}

TEST_F(ConnectionTest, TheRecordsAreLoggedByKeyAndSizeOnly) {
  LogIn();
  // Set before the record is built, so the record carries the id and a log line that printed its
  // contents would show it.
  UseProfile::Current().SetLinkedId("secret-install-id-1");
  auto record = Reconciled<PlayerData>();
  Outcome outcome;
  NConnection::UpdateDataTable(record, outcome.ok(), outcome.fail(), 5, false, false, nullptr);
  ASSERT_TRUE(Until([&] { return outcome.successes > 0; }));
  // The push has logged its line already; applying the record to itself brings out the other one.
  // Both lines are required below, so the search for the id cannot pass merely because nothing was
  // logged.
  record->SetDataSync(*record);
  EXPECT_TRUE(log.Has("PUSH DATA: DATA_NORMAL_PLAYER, "));
  EXPECT_TRUE(log.Has("Set Player Data: DATA_NORMAL_PLAYER, "));
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("secret-install-id"), std::string::npos) << line;
  }
}

TEST_F(ConnectionTest, ReadsAnswerOnceEachWithNothingForAMissingOrEmptyRecord) {
  const std::string me = LogIn();
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    bool record;
    bool error;
  };
  const std::vector<Case> cases = {
      {"no key", std::nullopt, false, false},
      {"an empty value", "", false, false},
      {"a record", PlayerData().ToJson(), true, false},
      {"text this build cannot read", R"({"currentLevel":"x"})", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cloud::UpdateUserDataRequest write;
    if (c.stored) {
      write.data["DATA_NORMAL_PLAYER"] = *c.stored;
    } else {
      write.keysToRemove = {"DATA_NORMAL_PLAYER"};
    }
    bool written = false;
    cloud->UpdateUserData(write, [&](const auto&) { written = true; }, nullptr);
    ASSERT_TRUE(Until([&] { return written; }));
    // Both callbacks raise the same counter, and three more frames run after the first answer, so
    // a second call to either one would show as 2.
    int answers = 0;
    std::optional<PlayerData> got;
    std::optional<cloud::CloudError> error;
    NConnection::GetData(me, [&](std::optional<PlayerData> r) { ++answers; got = std::move(r); },
                         [&](const cloud::CloudError& e) { ++answers; error = e; });
    ASSERT_TRUE(Until([&] { return answers > 0; }));
    app.Step(3);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got.has_value(), c.record);
    EXPECT_EQ(error.has_value(), c.error);
  }

  // Two reads of the first form at once: each runs its own action, once.
  bool removed = false;
  cloud->UpdateUserData({{}, {"DATA_NORMAL_PLAYER"}}, [&](const auto&) { removed = true; }, nullptr);
  ASSERT_TRUE(Until([&] { return removed; }));
  int first = 0;
  int second = 0;
  // These overloads take plain actions and deliver no record. Separate counters tell one action
  // called twice from both called once: 2 and 0 would end the wait but fail the checks.
  NConnection::GetData(me, [&] { ++first; }, [] {});
  NConnection::GetData(me, [&] { ++second; }, [] {});
  ASSERT_TRUE(Until([&] { return first + second >= 2; }));
  app.Step(3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  // The home record's read needs the client logged in, and says so at once.
  cloud->Logout();
  std::optional<cloud::CloudError> refused;
  NConnection::GetDataHomeDecor(me, [](auto) { ADD_FAILURE(); }, [&](const cloud::CloudError& e) { refused = e; });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, cloud::ErrorCode::kConnectionError);
}

TEST_F(ConnectionTest, LeaderboardRowsCarryTheProfileAskedFor) {
  const std::string wren = cloud->AddPlayer("wren", "Wren");
  const std::string kite = cloud->AddPlayer("kite", "Kite");
  // With this player's 80 set below, the order is 90, 80, 70, which puts Wren at index 0, the
  // player at 1 and Kite at 2. Wren alone is given a country.
  ASSERT_TRUE(cloud->SetStatistic(wren, "PvPScore", 90));
  ASSERT_TRUE(cloud->SetStatistic(kite, "PvPScore", 70));
  ASSERT_TRUE(cloud->core()->SetCountry(wren, "VN"));
  const std::string me = LogIn();
  bool set = false;
  cloud->UpdateAvatarUrl({"https://pictures.example/me.png"}, [&] { set = true; }, nullptr);
  ASSERT_TRUE(Until([&] { return set; }));
  ASSERT_TRUE(cloud->SetStatistic(me, "PvPScore", 80));

  std::optional<NConnection::Rows> page;
  NConnection::GetLeaderBoard("PvPScore", 0, 100, [&](NConnection::Rows rows) { page = std::move(rows); }, nullptr);
  // partLeaderBoard() is a shared list, filled when the answer arrives. Code that reads it right
  // after asking sees an empty list rather than the previous page.
  EXPECT_TRUE(NConnection::partLeaderBoard().empty()) << "emptied when the request goes out";
  ASSERT_TRUE(Until([&] { return page.has_value(); }));
  ASSERT_EQ(page->size(), 3u);
  EXPECT_EQ((*page)[0].name, "Wren");
  EXPECT_EQ((*page)[0].countryCode.value_or("none"), "VN");
  EXPECT_EQ((*page)[1].id, me);
  EXPECT_EQ((*page)[1].linkAvatar.value_or(""), "https://pictures.example/me.png");
  EXPECT_FALSE((*page)[1].countryCode.has_value()) << "a profile with no location has no country";
  EXPECT_EQ((*page)[2].statistic, "70");
  EXPECT_EQ(NConnection::partLeaderBoard().size(), 3u);

  // Two levels of optional: the outer one tells whether the callback has run, the inner one
  // whether the player has a row on the board.
  std::optional<std::optional<PlayFabLeaderboardMember>> own;
  NConnection::GetLeaderBoardAroundPlayer3("PvPScore", [&](auto row) { own = std::move(row); });
  ASSERT_TRUE(Until([&] { return own.has_value(); }));
  ASSERT_TRUE(own->has_value());
  EXPECT_EQ((*own)->position, 1);
  EXPECT_EQ((*own)->linkAvatar.value_or(""), "https://pictures.example/me.png");
  // Without the reset the next wait would end at once on the row from the first board.
  own.reset();
  NConnection::GetLeaderBoardAroundPlayer3("HappyScore", [&](auto row) { own = std::move(row); });
  ASSERT_TRUE(Until([&] { return own.has_value(); }));
  EXPECT_FALSE(own->has_value()) << "no entry on that board";

  bool near = false;
  NConnection::GetLeaderBoardAroundPlayer("PvPScore", 10, [&] { near = true; });
  ASSERT_TRUE(Until([&] { return near; }));
  ASSERT_EQ(NConnection::leaderBoardNearPlayer().size(), 3u);
  EXPECT_FALSE(NConnection::leaderBoardNearPlayer()[0].linkAvatar.has_value()) << "around-player rows: no profiles";
}

TEST(NConnectionLeaderboard, RowsAroundThePlayerComeWithoutProfilesAndAFailureOnlyLogs) {
  test_support::LogCapture log;
  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine());
  cloud::LocalCloudClient& cloud = cloud::LocalCloudClient::InstallOn(app.engine());
  const std::string other = cloud.AddPlayer("other", "Wren");
  ASSERT_TRUE(cloud.SetStatistic(other, "IQ_Ranking", 90));

  // Not logged in: the read fails, one line says why, and nothing is called.
  int calls = 0;
  // This form takes no failure callback, so the log line is the sole sign of a refused read.
  NConnection::GetLeaderBoardAroundPlayer2("IQ_Ranking", 10, [&](std::vector<PlayFabLeaderboardMember>) { ++calls; });
  app.Step();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.Count("Leaderboard Get Fail: NotLoggedIn"), 1);

  std::optional<std::string> me;
  cloud.LoginWithCustomId({"me", true}, [&](const cloud::LoginResult& r) { me = r.playerId; }, {});
  app.Step();
  ASSERT_TRUE(me);
  shell::UseProfile(app.engine().prefs()).SetPlayFabId(*me);
  ASSERT_TRUE(cloud.SetStatistic(*me, "IQ_Ranking", 120));
  std::vector<PlayFabLeaderboardMember> rows;
  NConnection::GetLeaderBoardAroundPlayer2("IQ_Ranking", 10, [&](std::vector<PlayFabLeaderboardMember> r) {
    ++calls;
    rows = std::move(r);
  });
  app.Step();
  ASSERT_EQ(calls, 1);
  // 120 against 90 puts the player first, so Wren's row has position 1, counted from 0.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, *me);
  EXPECT_EQ(rows[1].name, "Wren");
  EXPECT_EQ(rows[1].statistic, "90");
  EXPECT_EQ(rows[1].position, 1);
  EXPECT_FALSE(rows[1].linkAvatar.has_value());
  EXPECT_FALSE(rows[1].countryCode.has_value());
}

}  // namespace
}  // namespace online
