// The backend login at start-up and the re-logins of the rest of the game,
// on the real game with its embedded backend: which side each record keeps,
// how requests made during a login are answered, and where the device ends
// up logged in.
#include "online/login_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/support/game_run.h"
#include "online/home_decor_player_data.h"
#include "online/n_connection.h"
#include "online/n_socket.h"
#include "online/player_data.h"
#include "online/user_segment_config.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/device/identity.h"
#include "platform/device/local_user.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/use_profile.h"
#include "support/counting_cloud_client.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace online {
namespace {

using app::testing::GameRun;
using shell::UseProfile;
using Data = std::map<std::string, std::string>;

// One device's game, its backend calls counted.
struct Device {
  // The counting client is installed before the game starts, so the start-up login is counted too.
  // A core passed in replaces the default backend, which lets a test supply altered rules.
  // run.cloud points at the embedded client beneath the counter, for the latency knobs and the
  // shared core.
  explicit Device(const std::filesystem::path& folder, std::unique_ptr<engine::Prefs> prefs = engine::Prefs::InMemory(),
                  std::shared_ptr<cloud::BackendCore> core = nullptr)
      : run(folder, std::move(prefs)) {
    auto local = core ? std::make_unique<cloud::LocalCloudClient>(run.engine(), std::move(core))
                      : std::make_unique<cloud::LocalCloudClient>(run.engine());
    cloud::LocalCloudClient* embedded = local.get();
    auto counting = std::make_unique<test_support::CountingCloudClient>(std::move(local));
    calls = counting.get();
    cloud::CloudClient::Install(run.engine(), std::move(counting));
    run.cloud = embedded;
  }

  // The custom id this install logs in with (before any redirect).
  std::string customId() { return device::LoginSecret(run.engine()) + "1"; }

  // An account's data as another device of the player left it, written
  // straight to the backend; its player id.
  std::string Seed(const std::string& customId, const Data& data) {
    // A second client on the same core has its own session, so the game's client is not logged in
    // by this and its call counts stay untouched.
    cloud::LocalCloudClient other(run.engine(), run.cloud->sharedCore());
    std::optional<std::string> player;
    // The true creates the account if it doesn't exist yet, so seeding an unknown id is enough to
    // make one.
    other.LoginWithCustomId({customId, true}, [&](const cloud::LoginResult& r) { player = r.playerId; }, nullptr);
    EXPECT_TRUE(Pump([&] { return player.has_value(); }));
    // Empty data leaves an account that exists but holds no records, which is a different case
    // from having no account.
    if (!data.empty()) {
      bool written = false;
      other.UpdateUserData({data, {}}, [&](const auto&) { written = true; }, nullptr);
      EXPECT_TRUE(Pump([&] { return written; }));
    }
    return player.value_or("");
  }

  // An account's stored records.
  Data Stored(const std::string& customId) {
    // Reads through a separate client for the same reason as Seed. The login creates a missing
    // account, so an unknown id gives an empty map and no error.
    cloud::LocalCloudClient other(run.engine(), run.cloud->sharedCore());
    bool in = false;
    other.LoginWithCustomId({customId, true}, [&](const cloud::LoginResult&) { in = true; }, nullptr);
    EXPECT_TRUE(Pump([&] { return in; }));
    // The optional separates an answer without records from no answer yet.
    std::optional<Data> data;
    other.GetUserData({}, [&](const cloud::GetUserDataResult& r) {
      data.emplace();
      for (const auto& [key, record] : r.data) (*data)[key] = record.value;
    }, nullptr);
    EXPECT_TRUE(Pump([&] { return data.has_value(); }));
    return data.value_or(Data{});
  }

  // Replies are delivered while frames run, so waiting means running them. It stops after 600
  // frames and returns whether the condition was met, so callers have to check the result.
  bool Pump(std::function<bool()> done) {
    for (int i = 0; i < 600 && !done(); ++i) run.Frame();
    return done();
  }
  // Starts and waits until the login is neither in flight nor settling.
  bool StartAndSettle(double seconds = 8) {
    run.Start();
    return run.FramesUntil([] {
      LoginController* login = LoginController::Find();
      return login && !login->isTryLogin();
    }, seconds);
  }
  // Dereferences Find without a check, so call it only after run.Start().
  LoginController& login() { return *LoginController::Find(); }

  GameRun run;
  test_support::CountingCloudClient* calls = nullptr;
};

// A main record's text with these members changed.
std::string MainText(const engine::Json& changes) {
  // Begins with a complete default record, so a test names just the members it cares about and the
  // rest stay readable by this build.
  engine::Json record = engine::Json::parse(PlayerData().ToJson());
  record.update(changes);
  return record.dump();
}
// The same for the home record, which is stored under its own key and reconciled separately from
// the main one.
std::string HomeText(const engine::Json& changes) {
  engine::Json record = engine::Json::parse(HomeDecorPlayerData().ToJson());
  record.update(changes);
  return record.dump();
}

// A profile that has been played on this device (it has a save version).
std::unique_ptr<engine::Prefs> PlayedProfile(const std::function<void(UseProfile&)>& set) {
  // UseProfile writes through to the prefs it is given, so the values remain in prefs after the
  // local profile object is gone.
  auto prefs = engine::Prefs::InMemory();
  UseProfile profile(*prefs);
  profile.SetVersionData(50);
  profile.SetNamePlayer("Local");
  set(profile);
  return prefs;
}

class LoginTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder{"login"};
  test_support::LogCapture log;
};

TEST_F(LoginTest, TheConflictRuleAndTheNewAccountCasesAsOneTable) {
  // Each case prepares a local profile and a cloud account, logs in once and then checks which
  // side survived. An absent cloud value means no account at all, while an empty map means an
  // account with neither record.
  struct Case {
    const char* what;
    std::function<void(UseProfile&)> local;
    // What this device's account holds before the start; nothing: no account.
    std::optional<Data> cloud;
    std::function<void(Device&)> check;
  };
  const std::vector<Case> cases = {
      {"cloud level 57 against local 56: the cloud record is applied",
       [](UseProfile& p) { p.SetCurrentLevel(56); },
       Data{{"DATA_NORMAL_PLAYER", ""}},  // filled in below with this device's id
       [](Device&) {
         EXPECT_EQ(UseProfile::Current().CurrentLevel(), 57);
         EXPECT_EQ(UseProfile::Current().NamePlayer(), "Cloud");
       }},
      {"a tie keeps the cloud record",
       [](UseProfile& p) { p.SetCurrentLevel(57); },
       Data{{"DATA_NORMAL_PLAYER", ""}},
       [](Device&) { EXPECT_EQ(UseProfile::Current().NamePlayer(), "Cloud"); }},
      {"local level 60 is newer: it is pushed, and the boards follow the home record",
       [](UseProfile& p) {
         // The two scores are set so that the boards have something to post: the happy score must
         // appear in the home record, and each score costs one statistics call.
         p.SetCurrentLevel(60);
         p.SetBirdHappyScore(40);
         p.SetIQScore(77);
       },
       Data{{"DATA_NORMAL_PLAYER", ""}},
       [](Device& d) {
         const Data stored = d.Stored(d.customId());
         EXPECT_EQ(engine::Json::parse(stored.at("DATA_NORMAL_PLAYER"))["currentLevel"], 60);
         EXPECT_EQ(engine::Json::parse(stored.at("HOME_DECOR_PLAYER_DATA"))["birdHappyScore"], 40);
         EXPECT_EQ(d.calls->count("UpdatePlayerStatistics"), 2) << "HappyScore and IQ_Ranking";
       }},
      {"an account that holds neither record: both are pushed",
       [](UseProfile& p) { p.SetCurrentLevel(9); },
       Data{},
       [](Device& d) {
         const Data stored = d.Stored(d.customId());
         ASSERT_EQ(stored.count("DATA_NORMAL_PLAYER"), 1u);
         EXPECT_EQ(stored.count("HOME_DECOR_PLAYER_DATA"), 1u);
         EXPECT_EQ(engine::Json::parse(stored.at("DATA_NORMAL_PLAYER"))["currentLevel"], 9);
       }},
      {"a new account whose first push fails still completes, a short name gets its digit in front",
       [](UseProfile& p) {
         // Two letters are too short for a name, so the result has three characters, such as 4Al.
         p.SetNamePlayer("Al");
         // A record larger than the backend takes: the main push fails.
         std::string skins = "[";
         // Each entry is 23 characters plus a comma, so 14000 of them come to about 336,000
         // characters in one record.
         for (int i = 0; i < 14000; ++i) skins += std::string(i ? "," : "") + R"({"idBird":1,"idSkin":2})";
         p.SetOwnedBirdSkin(skins + "]");
       },
       std::nullopt,
       [](Device& d) {
         const std::string name = UseProfile::Current().NamePlayer();
         ASSERT_EQ(name.size(), 3u);
         EXPECT_TRUE(name[0] >= '0' && name[0] <= '8') << name;
         EXPECT_EQ(name.substr(1), "Al");
         // Without this check the case would pass even if the oversized record had been accepted,
         // and the path after a failed push would go untested.
         EXPECT_EQ(d.Stored(d.customId()).count("DATA_NORMAL_PLAYER"), 0u) << "the main push did fail";
       }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    test_support::TempFolder own{"login-case"};
    Device d(own.path(), PlayedProfile(c.local));
    if (c.cloud) {
      // The table is const and was built before any device existed, so the record is filled into a
      // copy. Its linkedId is this device's own custom id, which keeps the login from being
      // redirected to another account.
      Data data = *c.cloud;
      if (data.count("DATA_NORMAL_PLAYER")) {
        data["DATA_NORMAL_PLAYER"] = MainText({{"currentLevel", 57}, {"namePlayer", "Cloud"}, {"linkedId", d.customId()}});
      }
      d.Seed(d.customId(), data);
    }
    int successes = 0;
    d.run.Start();
    // Asked for right after the start, so this request is answered together with the start-up
    // login.
    d.login().ReLoginPlayFab([&] {
      ++successes;
      // Despite its name, isSyncingData is true once both records are settled, not while they are
      // being synced.
      EXPECT_TRUE(LoginController::isSyncingData()) << "a success comes after both records are settled";
    }, [] { ADD_FAILURE() << "the login failed"; }, nullptr);
    ASSERT_TRUE(d.run.FramesUntil([&] { return successes > 0; }, 8));
    // One more second gives a repeated success the chance to show up before the count is checked.
    d.run.Advance(1);
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(d.login().isTryLogin());
    c.check(d);
  }
}

// The statistics the game posts, once its login has settled: each is the
// logged-in player's, its side effects follow only the backend's yes, and a
// refusal reaches the caller instead of being dropped.
TEST_F(LoginTest, EachStatisticIsPostedForThePlayerAndARefusalReachesItsCaller) {
  Device d(folder.path(), PlayedProfile([](UseProfile& p) {
    p.SetCurrentLevel(12);
    p.SetScorePvP(30);
    p.SetBirdHappyScore(5);
  }));
  // Statistics are posted for the logged-in player, so the login has to settle first; its own
  // pushes would also disturb the counts taken below.
  ASSERT_TRUE(d.StartAndSettle());
  const std::string me = d.calls->playerId();
  ASSERT_FALSE(me.empty());
  cloud::BackendCore& core = *d.run.cloud->sharedCore();
  // A separate account reads the boards directly from the core, so the checks don't depend on the
  // game's session or add to its counts.
  const std::string probe = core.LoginWithCustomId({"probe-install", true}).result.value().sessionTicket;
  // Looks for the player among the first 100 rows of a board and gives nothing if there is no such
  // row. That lets a refused post be compared with the state before it, even where the player had
  // no entry.
  auto value = [&](const char* statistic) -> std::optional<int> {
    auto board = core.GetLeaderboard(probe, {statistic, 0, 100, {}});
    EXPECT_TRUE(board.ok());
    if (!board.ok()) return std::nullopt;
    for (const auto& row : board.result->leaderboard) {
      if (row.playFabId == me) return row.statValue;
    }
    return std::nullopt;
  };
  using Post = void (*)(int, NConnection::Action, NConnection::Action);
  struct Case {
    const char* statistic;
    Post post;
    int value;
    bool taken;
    std::function<void(Device&)> check;
  };
  // The order matters, as the cases run on one device. The refused -3 expects the 0 left by the
  // case before it, and the refused 100000001 expects the 44 that was just taken.
  const std::vector<Case> cases = {
      {"PvPScore", &NConnection::UpdatePvPScore, 0, true,
       [](Device& d) {
         // The season reset's 0 still pushes the main record with it.
         EXPECT_EQ(UseProfile::Current().ScorePvP(), 0);
         EXPECT_EQ(engine::Json::parse(d.Stored(d.customId()).at("DATA_NORMAL_PLAYER"))["scorePVP"], 0);
       }},
      {"PvPScore", &NConnection::UpdatePvPScore, -3, false,
       [](Device&) { EXPECT_EQ(UseProfile::Current().ScorePvP(), 0) << "a refused score is not the profile's"; }},
      {"HappyScore", &NConnection::UpdateHappyScore, 44, true,
       [](Device&) { EXPECT_EQ(UseProfile::Current().BirdHappyScore(), 44); }},
      {"HappyScore", &NConnection::UpdateHappyScore, 100000001, false,
       [](Device&) { EXPECT_EQ(UseProfile::Current().BirdHappyScore(), 44); }},
      {"IQ_Ranking", &NConnection::UpdateIQScore, 131, true, [](Device&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statistic) + " " + std::to_string(c.value));
    const std::optional<int> before = value(c.statistic);
    // Counted before each post, so a push is recognised by the increase and pushes from the login
    // or earlier cases don't matter.
    const int pushes = d.calls->count("UpdateUserData");
    int done = 0;
    int failed = 0;
    c.post(c.value, [&] { ++done; }, [&] { ++failed; });
    ASSERT_TRUE(d.run.FramesUntil([&] { return done + failed > 0; }, 3));
    // The additional second lets the record push that follows a taken duel score finish, and would
    // reveal a second callback.
    d.run.Advance(1);
    EXPECT_EQ(done, c.taken ? 1 : 0);
    EXPECT_EQ(failed, c.taken ? 0 : 1);
    // A taken value must be on the board, while a refused one leaves whatever was there, including
    // no entry.
    EXPECT_EQ(value(c.statistic), c.taken ? std::optional<int>(c.value) : before);
    const bool pushed = d.calls->count("UpdateUserData") > pushes;
    EXPECT_EQ(pushed, c.taken && std::string(c.statistic) == "PvPScore") << "only a taken duel score pushes the record";
    c.check(d);
  }
}

TEST_F(LoginTest, TwoReLoginsInOneFrameSendOneLoginAndEachHearsOneSuccess) {
  Device d(folder.path());
  // Half a second of latency keeps the start-up login in flight while both requests are made; with
  // instant answers there might be nothing to join.
  d.run.cloud->knobs().SetLatency(0.5);
  d.run.Start();
  d.run.Frame();
  ASSERT_TRUE(d.login().isTryLogin());
  int first = 0;
  int second = 0;
  int configs = 0;
  auto fail = [] { ADD_FAILURE() << "the login failed"; };
  // Both calls fall within one frame, and each passes its own callbacks, which must be kept side
  // by side and not overwrite each other.
  d.login().ReLoginPlayFab([&] { ++first; }, fail, [&] { ++configs; });
  d.login().ReLoginPlayFab([&] { ++second; }, fail, [&] { ++configs; });
  ASSERT_TRUE(d.run.FramesUntil([&] { return first && second; }, 8));
  d.run.Advance(2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  // The config callback is owed to each request as well, so sharing one login still gives two
  // calls.
  EXPECT_EQ(configs, 2);
  EXPECT_EQ(d.calls->count("LoginWithCustomId"), 1) << "the start-up login and both requests are one login";
  EXPECT_TRUE(UserSegmentConfig::isLoadedConfig());

  // Both records reconciled: a later re-login reads nothing and succeeds.
  const int reads = d.calls->count("GetUserData");
  int later = 0;
  d.login().ReLoginPlayFab([&] { ++later; }, fail, nullptr);
  ASSERT_TRUE(d.run.FramesUntil([&] { return later == 1; }, 3));
  // Once both records are reconciled, reading them again would only cost requests, so the count
  // has to stay where it was.
  EXPECT_EQ(d.calls->count("GetUserData"), reads);
}

TEST_F(LoginTest, ARedirectInTheAccountsRecordIsFollowedOncePerLoginAndSettlesBothRecordsThere) {
  Device d(folder.path(), PlayedProfile([](UseProfile& p) { p.SetBirdHappyScore(0); }));
  // This device's account says the device belongs to account X; X's own
  // record names yet another id, which is not followed.
  const std::string linkedTo = "the-linked-install";
  // The coins tell the accounts apart: 333 would mean that the home record was taken from the
  // account being left, 777 that it came from the linked one.
  d.Seed(d.customId(), {{"DATA_NORMAL_PLAYER", MainText({{"linkedId", linkedTo}, {"namePlayer", "Old"}})},
                        {"HOME_DECOR_PLAYER_DATA", HomeText({{"birdHappyScore", 3}, {"coin", 333}})}});
  // Seeding the linked account also yields its player id, the one the device must end up with. Its
  // record points on to a third id, which would cause another login if redirects were chained.
  const std::string x = d.Seed(linkedTo, {{"DATA_NORMAL_PLAYER",
                                           MainText({{"linkedId", "a-third-install"}, {"namePlayer", "Linked"},
                                                     {"currentLevel", 90}})},
                                          {"HOME_DECOR_PLAYER_DATA", HomeText({{"birdHappyScore", 5}, {"coin", 777}})}});
  ASSERT_TRUE(d.StartAndSettle());
  UseProfile profile = UseProfile::Current();
  EXPECT_EQ(profile.PlayFabId(), x);
  // One login is for the device's own id and one for the linked id; following the third would make
  // three. The seeding logins went through other clients and aren't included.
  EXPECT_EQ(d.calls->count("LoginWithCustomId"), 2) << "one redirect, not two";
  EXPECT_TRUE(LoginController::isSyncingData());
  EXPECT_TRUE(LoginController::IsConnected());
  EXPECT_EQ(profile.CurrentLevel(), 90);
  EXPECT_EQ(profile.Coin(), 777) << "the home record is the linked account's, not the one left";
}

TEST_F(LoginTest, ARecordThisBuildCannotReadIsLeftInTheCloudAndTheLoginFailsOnce) {
  Device d(folder.path(), PlayedProfile([](UseProfile& p) { p.SetCurrentLevel(30); }));
  // The level is text where a number is expected, so the record exists but can't be parsed into a
  // main record. It has to be treated differently from a missing one, which would be pushed over.
  const std::string unreadable = R"({"currentLevel": "a newer format"})";
  d.Seed(d.customId(), {{"DATA_NORMAL_PLAYER", unreadable}});
  d.run.Start();
  int failures = 0;
  int successes = 0;
  d.login().ReLoginPlayFab([&] { ++successes; }, [&] { ++failures; }, nullptr);
  ASSERT_TRUE(d.run.FramesUntil([&] { return failures > 0; }, 8));
  // Two quiet seconds show that the failure is reported once and that no late success follows it.
  d.run.Advance(2);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(successes, 0);
  EXPECT_FALSE(d.login().isTryLogin()) << "nothing waits on the attempt";
  // Compared as raw text, so even a rewrite with the same meaning would be noticed.
  EXPECT_EQ(d.Stored(d.customId()).at("DATA_NORMAL_PLAYER"), unreadable);
  // The local side must stay untouched too: neither copy replaces the other when the cloud one
  // can't be read.
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), 30);

  // A push of the record asks for the login again, which fails again: the
  // push fails in the one shape and the cloud copy stays.
  std::optional<cloud::CloudError> refused;
  NConnection::UpdateDataTableBackground(NDataTable::PlayerData, nullptr,
                                         [&](const cloud::CloudError& e) { refused = e; }, 5, false, true);
  ASSERT_TRUE(d.run.FramesUntil([&] { return refused.has_value(); }, 6));
  // The caller sees a connection error although the cause is an unreadable record, so code
  // handling failed pushes needs only this one form.
  EXPECT_EQ(refused->code, cloud::ErrorCode::kConnectionError);
  EXPECT_EQ(d.Stored(d.customId()).at("DATA_NORMAL_PLAYER"), unreadable);
}

TEST_F(LoginTest, ATitleRecordThatCannotBeReadFailsEachRequestOnceAndNeverLaterSucceeds) {
  std::string error;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  ASSERT_TRUE(rules) << error;
  // An array stands in one store item's custom data, which makes loading the config fail while the
  // login itself and the player's records still work.
  rules->stores.front().items.front().customData = "[1, 2]";
  std::shared_ptr<cloud::BackendCore> core =
      cloud::BackendCore::Open((folder.path() / "cloud.db").string(), std::move(*rules), error);
  ASSERT_TRUE(core) << error;
  // The core with the altered rules is handed in here, so the start-up login already meets the
  // broken title data.
  Device d(folder.path(), engine::Prefs::InMemory(), core);
  d.run.Start();
  int failures = 0;
  int successes = 0;
  int configs = 0;
  d.login().ReLoginPlayFab([&] { ++successes; }, [&] { ++failures; }, [&] { ++configs; });
  // The failure is awaited first because the records may settle later; the next wait shows that
  // they do, without turning the failed request into a success.
  ASSERT_TRUE(d.run.FramesUntil([&] { return failures > 0; }, 8));
  // The records still settle; the request that failed hears nothing more.
  ASSERT_TRUE(d.run.FramesUntil([] { return LoginController::isSyncingData(); }, 4));
  d.run.Advance(2);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(successes, 0);
  // The config callback stands for a loaded config, so it must stay silent when loading failed.
  EXPECT_EQ(configs, 0);
  EXPECT_FALSE(UserSegmentConfig::isLoadedConfig());
  EXPECT_TRUE(log.Has("Get PlayFab Config Error: "));
}

TEST_F(LoginTest, ALoginWithAnotherIdWaitsForTheOneUnderWayAndThenLogsInWithItsOwn) {
  Device d(folder.path());
  // The target account is created in advance so that its player id is known for the final
  // comparison, and before the latency is raised, so seeding stays quick.
  const std::string other = d.Seed("another-install1", {});
  d.run.cloud->knobs().SetLatency(0.3);
  d.run.Start();
  d.run.Frame();
  // Confirms that the start-up login is really still under way; otherwise the request below would
  // have nothing to wait for.
  ASSERT_TRUE(d.login().isTryLogin());
  int moved = 0;
  d.login().LoginPlayFab("another-install1", [&] { ++moved; }, [] { ADD_FAILURE() << "the login failed"; });
  ASSERT_TRUE(d.run.FramesUntil([&] { return moved > 0; }, 10));
  d.run.Advance(1);
  EXPECT_EQ(moved, 1);
  // This request can't share the running login, as that one is for a different id. The two run one
  // after the other, so the later one decides the account.
  EXPECT_EQ(d.calls->count("LoginWithCustomId"), 2);
  EXPECT_EQ(UseProfile::Current().PlayFabId(), other) << "the device ends in the account it asked for";
  // The profile and the client's session must agree, or later calls would act for a different
  // player than the one the profile names.
  EXPECT_EQ(d.run.cloud->playerId(), other);
}

TEST_F(LoginTest, ANewInstallLogsInWithItsLoginSecretAndAnEarlierInstallKeepsItsAccount) {
  std::string installId;
  {
    // The block ends the first device's game before the second install is set up.
    Device d(folder.path());
    installId = device::InstallId(d.run.engine());
    ASSERT_TRUE(d.StartAndSettle());
    EXPECT_EQ(d.run.cloud->playerId(), UseProfile::Current().PlayFabId());
    // The login secret is a credential: no log line carries it.
    const std::string secret = device::LoginSecret(d.run.engine());
    // The length matters for the search below: an empty or very short secret could be found in
    // unrelated log text.
    ASSERT_GE(secret.size(), 16u);
    // With no lines captured, the loop would pass without having looked at anything.
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // The id other services are told opens no account.
    cloud::LocalCloudClient other(d.run.engine(), d.run.cloud->sharedCore());
    std::optional<cloud::CloudError> refused;
    // The false forbids creating an account, so an unknown id is answered with kAccountNotFound.
    // With true the login would succeed by making a new account and prove nothing.
    other.LoginWithCustomId({installId + "1", false}, nullptr, [&](const cloud::CloudError& e) { refused = e; });
    ASSERT_TRUE(d.Pump([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->code, cloud::ErrorCode::kAccountNotFound);
  }
  // An install that logged in before its login had a secret of its own did
  // so with its install id, and keeps that account.
  test_support::TempFolder older{"login-upgrade"};
  // The stored player id is what marks this profile as one that has logged in before; a fresh
  // install has none.
  Device d(older.path(), PlayedProfile([](UseProfile& p) { p.SetPlayFabId("from-an-earlier-build"); }));
  const std::string account = d.Seed(device::InstallId(d.run.engine()) + "1", {});
  ASSERT_TRUE(d.StartAndSettle());
  EXPECT_EQ(UseProfile::Current().PlayFabId(), account);
  // A single login means the install id was used straight away, without first trying the login
  // secret, which could have created a second account.
  EXPECT_EQ(d.calls->count("LoginWithCustomId"), 1);
}

TEST_F(LoginTest, TheGoogleButtonAsksThePlatformOnlineOnlyAndGameCenterDoesNothing) {
  Device d(folder.path());
  ASSERT_TRUE(d.StartAndSettle());
  device::LocalUser& user = device::LocalUser::Of(d.run.engine());
  d.run.device->SetOnline(false);
  EXPECT_FALSE(NSocket::IntenetAvaiable());
  d.login().Login(TypeLogin::GG);
  d.login().Login(TypeLogin::GameCenter);
  // Both buttons were pressed while offline, and neither request reached the platform.
  EXPECT_EQ(user.requests(), 0);
  d.run.device->SetOnline(true);
  EXPECT_TRUE(NSocket::IntenetAvaiable());
  d.login().Login(TypeLogin::GG);
  // The platform's answer needs a frame to arrive before authenticated can be true.
  d.run.Frame();
  EXPECT_EQ(user.requests(), 1);
  EXPECT_TRUE(user.authenticated());
}

}  // namespace
}  // namespace online
