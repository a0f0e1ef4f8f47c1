/*
 * Runs the local cloud client inside a headless engine and checks logins, stored data, sessions,
 * statistics and boards through the answers its callbacks deliver. A call only starts the work:
 * the answer arrives on a later engine step, so the helpers of `CloudRun` make one call, step one
 * frame and hand back an `Answer` that recorded what came. The fixture keeps a run and its folder
 * apart, which lets a test end the run, damage or keep the database file, and open a second run on
 * it. Who is logged in is state of the client, so the order of logins within a test decides whose
 * data the later calls touch.
 */
#include "platform/cloud/local_cloud_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "support/child_process.h"
#include "support/cloud_access_table.h"
#include "support/denied_writes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace cloud {
namespace {

using test_support::TempFolder;

// One answer of the backend: the result or the error, and how often and
// where the callbacks ran.
template <typename Result>
struct Answer {
  // Both callbacks add to this one count, so 1 means that either success or failure ran, and 2
  // would also expose a call that answered both ways.
  int calls = 0;
  // Stays true once set, so a later callback on the right thread can't hide an earlier one on the
  // wrong thread.
  bool offMainThread = false;
  std::optional<Result> result;
  std::optional<CloudError> error;

  // The callback keeps `this`, so the answer must stay alive and at its address until the callback
  // has run. The thread that asks for the callback is taken as the main one, so ask for it on the
  // thread that steps the app.
  std::function<void(const Result&)> success() {
    const auto main = std::this_thread::get_id();
    return [this, main](const Result& r) {
      ++calls;
      offMainThread |= std::this_thread::get_id() != main;
      result = r;
    };
  }
  ErrorCallback failure() {
    const auto main = std::this_thread::get_id();
    return [this, main](const CloudError& e) {
      ++calls;
      offMainThread |= std::this_thread::get_id() != main;
      error = e;
    };
  }
};

// One run of the game with the local backend in `folder` (none: in memory).
struct CloudRun {
  // The folder is set before the client is installed, so the path is in place whenever the client
  // comes to open its store.
  explicit CloudRun(std::optional<std::filesystem::path> folder)
      : app(Options()), device(device::LocalDevice::InstallOn(app.engine())) {
    if (folder) device.SetPersistentDataPath(*folder);
    client = &LocalCloudClient::InstallOn(app.engine());
  }

  // Calls, then steps a frame; the answer must have come, once.
  Answer<LoginResult> Login(const std::string& customId, bool create = true) {
    Answer<LoginResult> answer;
    client->LoginWithCustomId({customId, create}, answer.success(), answer.failure());
    // Nothing may arrive inside the call itself: game code can finish setting up its own state
    // before a callback runs.
    EXPECT_EQ(answer.calls, 0);
    app.Step();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_FALSE(answer.offMainThread);
    return answer;
  }
  Answer<UpdateUserDataResult> Update(UpdateUserDataRequest request) {
    Answer<UpdateUserDataResult> answer;
    client->UpdateUserData(request, answer.success(), answer.failure());
    app.Step();
    EXPECT_EQ(answer.calls, 1);
    return answer;
  }
  // The default request names no player and no keys, which reads all records of the logged-in
  // player.
  Answer<GetUserDataResult> Get(GetUserDataRequest request = {}) {
    Answer<GetUserDataResult> answer;
    client->GetUserData(request, answer.success(), answer.failure());
    app.Step();
    EXPECT_EQ(answer.calls, 1);
    return answer;
  }

  Answer<UpdatePlayerStatisticsResult> Statistic(std::string name, int32_t value) {
    Answer<UpdatePlayerStatisticsResult> answer;
    client->UpdatePlayerStatistics({{{std::move(name), value}}}, answer.success(), answer.failure());
    app.Step();
    EXPECT_EQ(answer.calls, 1);
    return answer;
  }
  // With `whose` left out, the board is centred on the logged-in player; otherwise on the player
  // with that id.
  Answer<GetLeaderboardResult> Around(std::string name, int count, std::string whose = {}) {
    Answer<GetLeaderboardResult> answer;
    GetLeaderboardAroundPlayerRequest request;
    request.statisticName = std::move(name);
    request.maxResultsCount = count;
    request.playFabId = std::move(whose);
    client->GetLeaderboardAroundPlayer(request, answer.success(), answer.failure());
    app.Step();
    EXPECT_EQ(answer.calls, 1);
    return answer;
  }

  // Static because it is called to construct `app`, before any member of the run exists.
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  // Declared first: the device is installed on this app's engine during construction, and the app
  // is destroyed after the members below it.
  engine::HeadlessApp app;
  device::LocalDevice& device;
  // A pointer rather than a reference, because the client is installed in the constructor's body,
  // after the data path has been set.
  LocalCloudClient* client = nullptr;
};

// The players' ids on a board, in order.
std::vector<std::string> Ids(const GetLeaderboardResult& board) {
  std::vector<std::string> ids;
  for (const PlayerLeaderboardEntry& entry : board.leaderboard) ids.push_back(entry.playFabId);
  return ids;
}

// `folder` is declared before `run`, so it exists when the run is built and is still there while
// the run shuts down.
class CloudTest : public ::testing::Test {
 protected:
  TempFolder folder{"cloud"};
  std::optional<CloudRun> run{std::in_place, folder.path()};
  // Refers into the optional, so it must not be used after `run.reset()`; the tests that end the
  // run build a `CloudRun` of their own on the same folder.
  CloudRun& r = *run;
};

TEST_F(CloudTest, LoginMakesTheAccountOnceAndFindsItAfterwards) {
  EXPECT_FALSE(r.client->isLoggedIn());
  auto first = r.Login("device-1");
  ASSERT_TRUE(first.result.has_value());
  EXPECT_TRUE(first.result->newlyCreated);
  EXPECT_EQ(first.result->playerId.size(), 16u);
  // With the size check above, this fixes the form of an id: 16 hexadecimal digits, letters in
  // upper case.
  EXPECT_EQ(first.result->playerId.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_TRUE(r.client->isLoggedIn());
  EXPECT_EQ(r.client->playerId(), first.result->playerId);

  auto again = r.Login("device-1");
  ASSERT_TRUE(again.result.has_value());
  EXPECT_FALSE(again.result->newlyCreated);
  EXPECT_EQ(again.result->playerId, first.result->playerId);

  // Logging in again without logging out is allowed and switches the client to the new account.
  auto other = r.Login("device-2");
  ASSERT_TRUE(other.result.has_value());
  EXPECT_NE(other.result->playerId, first.result->playerId);

  // With `create` false an unknown id is an error instead of a new account.
  auto missing = r.Login("device-3", false);
  ASSERT_TRUE(missing.error.has_value());
  EXPECT_EQ(missing.error->code, ErrorCode::kAccountNotFound);
  EXPECT_EQ(r.client->playerId(), other.result->playerId);  // a failed login changes nothing
}

TEST_F(CloudTest, UserDataIsWrittenRemovedAndReadBackWithItsVersion) {
  r.Login("device-1");
  // Two keys in one update make one version step: the version counts updates, not keys.
  auto first = r.Update({{{"DATA_NORMAL_PLAYER", R"({"coin":3000})"}, {"HOME_DECOR_PLAYER_DATA", "{}"}}, {},
                         UserDataPermission::kPublic});
  ASSERT_TRUE(first.result.has_value());
  EXPECT_EQ(first.result->dataVersion, 1u);

  auto all = r.Get();
  ASSERT_TRUE(all.result.has_value());
  EXPECT_EQ(all.result->dataVersion, 1u);
  ASSERT_EQ(all.result->data.size(), 2u);
  const UserDataRecord& record = all.result->data.at("DATA_NORMAL_PLAYER");
  EXPECT_EQ(record.value, R"({"coin":3000})");
  EXPECT_EQ(record.permission, UserDataPermission::kPublic);
  EXPECT_GT(record.lastUpdated.time_since_epoch().count(), 0);

  // Writing one key and removing another in the same update again costs a single step, from 1 to
  // 2.
  auto second = r.Update({{{"DATA_NORMAL_PLAYER", R"({"coin":10})"}}, {"HOME_DECOR_PLAYER_DATA"}});
  ASSERT_TRUE(second.result.has_value());
  EXPECT_EQ(second.result->dataVersion, 2u);
  // Of the three keys asked for, one exists, one was just removed and one never was. The two
  // without a record are left out of the result; they cause no error and no blank entry.
  auto some = r.Get({"", {"DATA_NORMAL_PLAYER", "HOME_DECOR_PLAYER_DATA", "never_written"}});
  ASSERT_TRUE(some.result.has_value());
  ASSERT_EQ(some.result->data.size(), 1u);
  EXPECT_EQ(some.result->data.at("DATA_NORMAL_PLAYER").value, R"({"coin":10})");
  // The permission comes from the latest write: this update named none, so the record falls back
  // to private although it was public before.
  EXPECT_EQ(some.result->data.at("DATA_NORMAL_PLAYER").permission, UserDataPermission::kPrivate);
}

TEST_F(CloudTest, AnotherPlayerSeesOnlyThePublicFieldsOfTheMainRecord) {
  const std::string owner = r.Login("owner").result->playerId;
  // Whatever the owner asks, a record is theirs: the rules decide what
  // others see.
  r.Update({{{"DATA_NORMAL_PLAYER", R"({"namePlayer":"Robin","scorePVP":40,"linkedId":"secret-1","coin":9})"},
             {"HOME_DECOR_PLAYER_DATA", R"({"coin":9})"}},
            {},
            UserDataPermission::kPublic});
  // Written as public too, to show that the permission alone doesn't open a record to others.
  r.Update({{{"PLAY_FAB_ID", "hidden"}}, {}, UserDataPermission::kPublic});
  // From here the client acts as the visitor, so the reads below are made by another player.
  r.Login("visitor");
  auto seen = r.Get({owner, {}});
  ASSERT_TRUE(seen.result.has_value());
  ASSERT_EQ(seen.result->data.size(), 1u);
  // The record is cut down field by field: `linkedId` and `coin` are gone, while the two fields
  // left keep their order and values.
  EXPECT_EQ(seen.result->data.at("DATA_NORMAL_PLAYER").value, R"({"namePlayer":"Robin","scorePVP":40})");
  // Asking for hidden records by name succeeds with nothing in it, so the visitor gets no hint
  // that they exist.
  auto asked = r.Get({owner, {"PLAY_FAB_ID", "HOME_DECOR_PLAYER_DATA"}});
  ASSERT_TRUE(asked.result.has_value());
  EXPECT_TRUE(asked.result->data.empty());
  // An id without an account is an error, unlike the empty result for an account with nothing to
  // show.
  auto nobody = r.Get({"0000000000000000", {}});
  ASSERT_TRUE(nobody.error.has_value());
  EXPECT_EQ(nobody.error->code, ErrorCode::kAccountNotFound);
}

TEST_F(CloudTest, ThePlayersOfOneEmbeddedBackendKeepToTheirOwnData) {
  std::shared_ptr<BackendCore> core = r.client->sharedCore();
  ASSERT_TRUE(core);
  // Both clients are built on the core that the installed client uses, so they act as two players
  // of one backend and one could reach the other's data if the core let it.
  LocalCloudClient a(r.app.engine(), core);
  LocalCloudClient b(r.app.engine(), core);
  test_support::TwoPlayers players{a, b, [&](std::function<bool()> done) { return r.app.StepUntil(done, 5); }};
  test_support::CheckWhatBMayDoToA(players);
}

TEST_F(CloudTest, ASessionTheBackendEndedEndsTheClientsLogin) {
  // Holding the core lets the test log in past the client, which therefore hears nothing of the
  // new sessions.
  std::shared_ptr<BackendCore> core = r.client->sharedCore();
  r.Login("device-1");
  // The same account logs in elsewhere until the backend ends the oldest
  // session, this client's.
  for (size_t i = 0; i < BackendCore::kSessionsPerPlayer; ++i) ASSERT_TRUE(core->LoginWithCustomId({"device-1", true}).ok());
  // The refusal of this call is how the client finds out, and it has to drop its own login as a
  // result.
  auto refused = r.Update({{{"k", "v"}}, {}});
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, ErrorCode::kNotLoggedIn);
  EXPECT_FALSE(r.client->isLoggedIn()) << "the game must see it has to log in again";
  // The same client object recovers with a plain login; no new run is needed.
  EXPECT_TRUE(r.Login("device-1").result);
  EXPECT_TRUE(r.Update({{{"k", "v"}}, {}}).result);
}

TEST_F(CloudTest, BadUpdatesAreRefusedAndChangeNothing) {
  // An update before any login is refused, although the same request is valid afterwards.
  auto early = r.Update({{{"k", "v"}}, {}});
  ASSERT_TRUE(early.error.has_value());
  EXPECT_EQ(early.error->code, ErrorCode::kNotLoggedIn);
  r.Login("device-1");
  // The one accepted write. It sets version 1 and the value "1", against which the refused updates
  // are measured below.
  r.Update({{{"kept", "1"}}, {}});

  std::map<std::string, std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven["k" + std::to_string(i)] = "v";
  struct Case {
    const char* name;
    UpdateUserDataRequest request;
    ErrorCode code;
  };
  // Each case breaks one rule. Where a case touches `kept`, an update applied in part would show
  // up as a changed or missing value afterwards.
  const std::vector<Case> cases = {
      {"nothing", {}, ErrorCode::kInvalidParams},
      {"too many keys", {eleven, {}}, ErrorCode::kInvalidParams},
      {"empty key", {{{"", "v"}}, {}}, ErrorCode::kInvalidParams},
      {"empty removed key", {{}, {""}}, ErrorCode::kInvalidParams},
      {"set and removed", {{{"kept", "2"}}, {"kept"}}, ErrorCode::kInvalidParams},
      {"value too large", {{{"kept", std::string(CloudClient::kMaxValueBytes + 1, 'x')}}, {}},
       ErrorCode::kDataTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = r.Update(c.request);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->code, c.code);
    EXPECT_FALSE(refused.error->message.empty());
  }
  auto after = r.Get();
  ASSERT_TRUE(after.result.has_value());
  // Still 1 after all the refusals: a refused update changes neither the data nor the version.
  EXPECT_EQ(after.result->dataVersion, 1u);
  EXPECT_EQ(after.result->data.at("kept").value, "1");
  // Exactly at the limits is fine.
  std::map<std::string, std::string> ten;
  // Ten keys pass where eleven were refused. `k0` holds the largest value allowed and the other
  // nine one byte each, so together they exceed `kMaxValueBytes`: the limit is for a single value,
  // not for the sum.
  for (int i = 0; i < 10; ++i) ten["k" + std::to_string(i)] = std::string(i == 0 ? CloudClient::kMaxValueBytes : 1, 'x');
  EXPECT_TRUE(r.Update({ten, {}}).result.has_value());
}

TEST_F(CloudTest, OfflineAndScriptedFailuresComeBackAsErrors) {
  struct Case {
    const char* name;
    std::function<void(CloudRun&)> arrange;
    ErrorCode code;
  };
  // Two ways to be offline give the same error code: the client's own knob and the state of the
  // device. The scripted failure keeps the code it was given.
  const std::vector<Case> cases = {
      {"knob offline", [](CloudRun& c) { c.client->knobs().SetOffline(true); }, ErrorCode::kConnectionError},
      {"device offline", [](CloudRun& c) { c.device.SetOnline(false); }, ErrorCode::kConnectionError},
      {"scripted", [](CloudRun& c) { c.client->knobs().FailNextCall({static_cast<int>(ErrorCode::kServiceUnavailable), "busy"}); },
       ErrorCode::kServiceUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(r);
    auto failed = r.Login("device-1");
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->code, c.code);
    EXPECT_FALSE(r.client->isLoggedIn());
    // The cases share one run, so both switches are put back after each. The scripted failure
    // needs no undoing, since it is spent on the one login.
    r.client->knobs().SetOffline(false);
    r.device.SetOnline(true);
  }
  EXPECT_TRUE(r.Login("device-1").result.has_value());
}

TEST_F(CloudTest, TextThatLooksLikeSqlIsStoredAsText) {
  // Pasted into a quoted query, this text would make the condition true for each row, and the
  // login would find the account of "honest". A new account with another id shows it was compared
  // as plain text.
  const std::string sneaky = "x' OR '1'='1";
  const std::string first = r.Login("honest").result->playerId;
  auto login = r.Login(sneaky);
  ASSERT_TRUE(login.result.has_value());
  EXPECT_TRUE(login.result->newlyCreated);
  EXPECT_NE(login.result->playerId, first);
  // Pasted into a statement, this key would close it and drop the table. Reading the value back
  // under the same key shows the table survived and the key was stored whole.
  const std::string key = "k'); DROP TABLE user_data; --";
  r.Update({{{key, sneaky}}, {}});
  auto back = r.Get({"", {key}});
  ASSERT_TRUE(back.result.has_value());
  EXPECT_EQ(back.result->data.at(key).value, sneaky);
  // The first account is found again, so the accounts weren't harmed either.
  EXPECT_FALSE(r.Login("honest").result->newlyCreated);
}

TEST_F(CloudTest, AccountsAndDataSurviveARestart) {
  const std::string id = r.Login("device-1").result->playerId;
  r.Update({{{"DATA_NORMAL_PLAYER", "saved"}}, {}});
  // Ends the first run completely, so the second can only know what was written to the folder.
  run.reset();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / LocalCloudClient::kDatabaseFile));

  CloudRun second(folder.path());
  EXPECT_FALSE(second.client->isLoggedIn());  // a login is per run
  auto login = second.Login("device-1");
  EXPECT_EQ(login.result->playerId, id);
  // Finding the account needs the stored custom id as well as the data, since the client asks with
  // `create` true and would otherwise make a new one.
  EXPECT_FALSE(login.result->newlyCreated);
  EXPECT_EQ(second.Get().result->data.at("DATA_NORMAL_PLAYER").value, "saved");
}

TEST_F(CloudTest, AStoreThatIsNotADatabaseIsMovedAsideAndStartedAfresh) {
  // The run has to be over before its file is overwritten; otherwise the old client could still
  // hold the store open.
  run.reset();
  std::ofstream(folder.path() / LocalCloudClient::kDatabaseFile) << std::string(4096, 'z');
  // Starts before the second run is built, so the warning is caught whether it comes at
  // installation or at the first login.
  test_support::LogCapture lines;
  CloudRun second(folder.path());
  auto login = second.Login("device-1");
  ASSERT_TRUE(login.result.has_value());
  EXPECT_TRUE(login.result->newlyCreated);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "cloud.db.unreadable"));
  // One warning for the whole recovery: the login that follows must not report the same file
  // again.
  EXPECT_EQ(lines.Count("not a database", engine::Log::Level::kWarning), 1);
}

TEST_F(CloudTest, ASecondUnreadableStoreKeepsTheFirstCopy) {
  run.reset();
  const auto store = folder.path() / LocalCloudClient::kDatabaseFile;
  // Each pass damages the store with a different letter, so the two copies can be told apart. The
  // first pass moves the "a" file aside and leaves a fresh database, which the second pass
  // overwrites with "b".
  for (const char fill : {'a', 'b'}) {
    std::ofstream(store, std::ios::trunc) << std::string(4096, fill);
    // Lives for one pass only, so the store is closed before the next pass truncates it.
    CloudRun again(folder.path());
    ASSERT_TRUE(again.Login("device-1").result.has_value());
  }
  auto bytes = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The second copy takes the next free name. Reusing the first name would have replaced the "a"
  // bytes, perhaps the only remains of a player's data.
  EXPECT_EQ(bytes(folder.path() / "cloud.db.unreadable"), std::string(4096, 'a'));
  EXPECT_EQ(bytes(folder.path() / "cloud.db.unreadable-2"), std::string(4096, 'b'));
}

TEST_F(CloudTest, AnUnreadableStoreThatCannotBeMovedIsNeverStartedOver) {
  run.reset();
  const auto store = folder.path() / LocalCloudClient::kDatabaseFile;
  std::ofstream(store) << std::string(4096, 'z');
  test_support::FinishedChild child;
  {
    // A folder the run may read but not change: the rename fails.
    test_support::ReadOnlyFolder readOnly(folder.path());
    // The run happens in a child process, and its outcome comes back as a number; the parent then
    // looks at the folder itself.
    ASSERT_NO_FATAL_FAILURE(test_support::RunChild(
        [&](int fd) {
          std::string reason;
          // If the child can't take on the restricted rights, the test proves nothing, so it
          // reports -1, which the parent turns into a skip.
          if (!readOnly.EnterInChild(&reason)) {
            test_support::Report(fd, -1);
            return;
          }
          engine::Log::SetEcho(false);
          CloudRun locked(folder.path());
          Answer<LoginResult> answer;
          // Called directly instead of through `Login`, whose checks would fail inside the child,
          // where the parent's test result doesn't see them.
          locked.client->LoginWithCustomId({"device-1", true}, answer.success(), answer.failure());
          locked.app.Step();
          // 0 stands for a login without an error, which the parent's check for the storage error
          // rejects.
          test_support::Report(fd, answer.error ? static_cast<int>(answer.error->code) : 0);
        },
        &child));
  }
  // Exactly one report is needed before it is read: a child that ended early leaves the list
  // empty.
  ASSERT_EQ(child.reports.size(), 1u);
  if (child.reports[0] == -1) GTEST_SKIP() << "no other user can read the test folder here";
  EXPECT_EQ(child.reports[0], static_cast<int>(ErrorCode::kStorageError));
  std::ifstream in(store, std::ios::binary);
  // The file still holds its original bytes, so the failed rename didn't lead to a new database
  // being written over it.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'z'));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "cloud.db.unreadable"));
}

// Doesn't use the fixture, which would give the run a folder.
TEST(CloudWithoutDataFolder, KeepsEverythingInMemory) {
  CloudRun r(std::nullopt);
  auto login = r.Login("device-1");
  ASSERT_TRUE(login.result.has_value());
  EXPECT_TRUE(r.Update({{{"k", "v"}}, {}}).result.has_value());
  EXPECT_EQ(r.Get().result->data.at("k").value, "v");
}

TEST_F(CloudTest, LatencyDelaysTheAnswerInRealTime) {
  r.client->knobs().SetLatency(0.5);
  Answer<LoginResult> answer;
  // Called directly because `Login` expects the answer after a single frame.
  r.client->LoginWithCustomId({"device-1", true}, answer.success(), answer.failure());
  // Half a second is 30 frames of 1/60 s: after 29 the answer is still pending, and the thirtieth
  // brings it.
  r.app.Step(29);
  EXPECT_EQ(answer.calls, 0);
  r.app.Step();
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(ErrorCodeName(ErrorCode::kNotLoggedIn), "NotLoggedIn");
  EXPECT_EQ(UserDataPermissionName(UserDataPermission::kPublic), "Public");
}

TEST_F(CloudTest, TheBoardAroundAPlayerCentresThemWhereItCanInRankOrder) {
  // Twenty players with 200, 190, ... 10 points; the logged-in one has 145.
  std::vector<std::string> others;
  // The others are put on the board through the client without logging in, so the only login of
  // this test is the player's own.
  for (int i = 0; i < 20; ++i) {
    others.push_back(r.client->AddPlayer("other-" + std::to_string(i), "Other " + std::to_string(i)));
    ASSERT_TRUE(r.client->SetStatistic(others.back(), "IQ_Ranking", 200 - 10 * i));
  }
  const std::string me = r.Login("me").result->playerId;
  ASSERT_FALSE(r.Statistic("IQ_Ranking", 145).error);
  auto board = r.Around("IQ_Ranking", 10);
  ASSERT_TRUE(board.result);
  // Sixth of twenty-one: the five above, the player, then four below.
  const std::vector<PlayerLeaderboardEntry>& rows = board.result->leaderboard;
  // Positions count from 0. Six scores, 200 down to 150, beat 145, so the player is at 6. The
  // window of 10 starts 10 / 2 = 5 rows earlier, at 1, and ends at 10.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].playFabId, others[1]);
  EXPECT_EQ(rows[0].position, 1);
  EXPECT_EQ(rows[5].playFabId, me);
  EXPECT_EQ(rows[5].position, 6);
  EXPECT_EQ(rows[6].displayName, "Other 6");
  EXPECT_EQ(rows[6].statValue, 140);
  // Near an end, the window stays full.
  auto top = r.Around("IQ_Ranking", 10, others[0]);
  // Centring the leader would start the window before row 0, so it is moved down to rows 0 to 9.
  EXPECT_EQ(Ids(*top.result).front(), others[0]);
  EXPECT_EQ(top.result->leaderboard.size(), 10u);
  auto bottom = r.Around("IQ_Ranking", 10, others[19]);
  // The last of 21 players is at position 20, so the window is moved up to rows 11 to 20.
  EXPECT_EQ(Ids(*bottom.result).back(), others[19]);
  EXPECT_EQ(bottom.result->leaderboard.size(), 10u);
  // Reaching an equal score later ranks behind; a player without the
  // statistic has no board.
  ASSERT_FALSE(r.Statistic("IQ_Ranking", 140).error);
  // The new 140 replaced the higher 145, so the latest value counts, not the best. With three rows
  // the player is in the middle: `others[6]` got 140 first and stays ahead, and `others[7]` has
  // 130.
  auto tied = r.Around("IQ_Ranking", 3);
  EXPECT_EQ(Ids(*tied.result), (std::vector<std::string>{others[6], me, others[7]}));
  EXPECT_TRUE(r.Around("HappyScore", 10).result->leaderboard.empty());
}

TEST_F(CloudTest, StatisticsAndBoardsRefuseBadCallsAndNeedALogin) {
  // Both requests are well formed, so the missing login is the only reason to refuse them.
  EXPECT_EQ(r.Statistic("IQ_Ranking", 5).error->code, ErrorCode::kNotLoggedIn);
  EXPECT_EQ(r.Around("IQ_Ranking", 5).error->code, ErrorCode::kNotLoggedIn);
  r.Login("me");
  EXPECT_EQ(r.Statistic("", 5).error->code, ErrorCode::kInvalidParams);
  // The size of the window is bounded on both sides: 0 and 101 are refused.
  EXPECT_EQ(r.Around("IQ_Ranking", 0).error->code, ErrorCode::kInvalidParams);
  EXPECT_EQ(r.Around("IQ_Ranking", 101).error->code, ErrorCode::kInvalidParams);
  // Only the title's statistics, and within their bounds.
  EXPECT_EQ(r.Statistic("x'); DROP TABLE statistics; --", 5).error->code, ErrorCode::kInvalidParams);
  EXPECT_EQ(r.Statistic("IQ_Ranking", -1).error->code, ErrorCode::kInvalidParams);
  ASSERT_FALSE(r.Statistic("IQ_Ranking", 7).error);
  EXPECT_EQ(r.Around("IQ_Ranking", 5).result->leaderboard.at(0).statValue, 7);
  // The success callback of this call has no argument, so the lambda counts by hand and the `bool`
  // result stays unset.
  Answer<bool> named;
  r.client->UpdateUserTitleDisplayName({"Robin"}, [&] { ++named.calls; }, named.failure());
  r.app.Step();
  EXPECT_EQ(named.calls, 1);
  // The count above would be 1 for a failure too; the new name on the board proves success. It
  // also reaches a score that was stored before the name was set.
  EXPECT_EQ(r.Around("IQ_Ranking", 5).result->leaderboard.at(0).displayName, "Robin");
  r.client->knobs().SetOffline(true);
  EXPECT_EQ(r.Around("IQ_Ranking", 5).error->code, ErrorCode::kConnectionError);
}

}  // namespace
}  // namespace cloud
