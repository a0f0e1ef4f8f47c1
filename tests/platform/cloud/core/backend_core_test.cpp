/*
 * Exercises the backend core against a real SQLite store in a temporary folder, using the title's
 * shipped rules. A login gives a session ticket, and the other player calls take that ticket to
 * find out who is asking; data, statistics, boards and identity links all hang on the player
 * behind it. Sessions belong to one core object, while accounts and scores live in the store, so
 * several tests close a core or open a second one on the same file to tell the two apart. The
 * remaining tests cover rule parsing and moving an older store forward.
 */
#include "platform/cloud/core/backend_core.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/engine/data/json.h"
#include "support/temp_folder.h"

namespace cloud {
namespace {

// Falls back to empty rules when loading fails, so the failure is reported by the check before the
// return and the caller still gets a usable value.
BackendRules TitleRules() {
  std::string error;
  std::optional<BackendRules> rules = BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  EXPECT_TRUE(rules) << error;
  return rules.value_or(BackendRules{});
}

class CoreTest : public ::testing::Test {
 protected:
  // The path is fixed for the fixture, so a second call opens another core on the same store, and
  // a call after core is reset acts as a restart.
  std::unique_ptr<BackendCore> OpenCore() {
    std::string error;
    auto opened = BackendCore::Open((folder.path() / "cloud.db").string(), TitleRules(), error);
    EXPECT_TRUE(opened) << error;
    return opened;
  }
  // Creates the account when the custom id is new, and returns the same player when it is not.
  // With on set, the session belongs to that core and its ticket is unknown to the fixture's own.
  LoginResult Login(const std::string& customId, BackendCore* on = nullptr) {
    Reply<LoginResult> reply = (on ? on : core.get())->LoginWithCustomId({customId, true});
    EXPECT_TRUE(reply.ok()) << reply.error.message;
    return reply.result.value_or(LoginResult{});
  }
  static UpdatePlayerStatisticsRequest Stat(std::string name, int32_t value) {
    return UpdatePlayerStatisticsRequest{{StatisticUpdate{std::move(name), value}}};
  }
  // Returns up to 100 values in rank order, highest first. A refused call gives an empty list too,
  // just like a board with no rows.
  std::vector<int32_t> Values(const std::string& ticket, const std::string& statistic) {
    GetLeaderboardRequest request;
    request.statisticName = statistic;
    request.maxResultsCount = 100;
    Reply<GetLeaderboardResult> board = core->GetLeaderboard(ticket, request);
    std::vector<int32_t> values;
    if (board.ok()) {
      for (const PlayerLeaderboardEntry& row : board.result->leaderboard) values.push_back(row.statValue);
    }
    return values;
  }

  // Must stay above core: members are built in this order, and OpenCore needs the folder's path.
  // On the way out core closes its store before the folder goes.
  test_support::TempFolder folder{"backend-core"};
  std::unique_ptr<BackendCore> core = OpenCore();
};

TEST_F(CoreTest, EveryCallButALoginNeedsALiveSessionTicket) {
  const LoginResult first = Login("device-a");
  const LoginResult second = Login("device-a");
  EXPECT_EQ(first.playerId, second.playerId);
  EXPECT_EQ(first.sessionTicket.size(), 64u);
  EXPECT_EQ(first.sessionTicket.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first.sessionTicket, second.sessionTicket) << "each login has its own ticket";
  // Written through the session that is about to end, to show later that the data outlives the
  // session and that the forged write left it alone.
  ASSERT_TRUE(core->UpdateUserData(second.sessionTicket, {{{"k", "kept"}}, {}}).ok());
  core->EndSession(second.sessionTicket);

  // A ticket never given, one of the right shape made up, and one ended.
  const std::vector<std::string> tickets = {"", std::string(64, 'a'), second.sessionTicket};
  using Call = std::function<ErrorCode(const std::string&)>;
  // Each call is cut down to its error code, so requests with different reply types fit in one
  // table. A new ticketed call on the core belongs in this list.
  const std::vector<std::pair<const char*, Call>> calls = {
      {"write", [&](const std::string& t) { return core->UpdateUserData(t, {{{"k", "forged"}}, {}}).error.code; }},
      {"read", [&](const std::string& t) { return core->GetUserData(t, {}).error.code; }},
      {"statistic", [&](const std::string& t) { return core->UpdatePlayerStatistics(t, Stat("PvPScore", 9)).error.code; }},
      {"board", [&](const std::string& t) { return core->GetLeaderboard(t, {"PvPScore", 0, 10, {}}).error.code; }},
      {"around", [&](const std::string& t) {
         return core->GetLeaderboardAroundPlayer(t, {"PvPScore", 10, {}, {}}).error.code;
       }},
      {"name", [&](const std::string& t) { return core->UpdateUserTitleDisplayName(t, {"Forged"}).error.code; }},
      {"avatar", [&](const std::string& t) { return core->UpdateAvatarUrl(t, {"https://x.example/a.png"}).error.code; }},
      {"time", [&](const std::string& t) { return core->GetTime(t).error.code; }},
      {"store", [&](const std::string& t) { return core->GetStoreItems(t, {"ConfigGame", "Config"}).error.code; }},
      {"link", [&](const std::string& t) { return core->LinkFacebookAccount(t, {"token", false}).error.code; }},
  };
  for (const std::string& ticket : tickets) {
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(std::string(name) + " with ticket '" + ticket.substr(0, 8) + "'");
      EXPECT_EQ(call(ticket), ErrorCode::kNotLoggedIn);
    }
  }
  Reply<GetUserDataResult> own = core->GetUserData(first.sessionTicket, {});
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own.result->data.at("k").value, "kept");
  // Version 1 counts just the one accepted write; a forged one that got through on the ended
  // ticket would have raised it.
  EXPECT_EQ(own.result->dataVersion, 1u);
  EXPECT_TRUE(Values(first.sessionTicket, "PvPScore").empty());

  // A player holds a few sessions at once; a further login ends the oldest.
  for (size_t i = 1; i < BackendCore::kSessionsPerPlayer; ++i) Login("device-a");
  // The session in first is still alive here: second has ended, so the loop filled the limit
  // exactly, with first the oldest. With a limit of 3, two more logins make three sessions, and
  // the next one below pushes first out.
  EXPECT_EQ(core->PlayerOf(first.sessionTicket), first.playerId);
  Login("device-a");
  EXPECT_EQ(core->PlayerOf(first.sessionTicket), "");
}

TEST_F(CoreTest, OnlyTheTitlesStatisticsWithinTheirBoundsArePosted) {
  const std::string ticket = Login("device-a").sessionTicket;
  struct Case {
    const char* name;
    UpdatePlayerStatisticsRequest request;
    bool accepted;
  };
  // Cases run in order against one player, and the final values below rely on it: PvPScore takes 0
  // first and 1'000'000 after, and the later post replaces the earlier.
  const std::vector<Case> cases = {
      {"not the title's", Stat("Coins", 5), false},
      {"looks like SQL", Stat("PvPScore'; --", 5), false},
      {"below the lowest", Stat("PvPScore", -1), false},
      {"above the highest", Stat("IQ_Ranking", 100'000'001), false},
      {"one bad of two", {{{"HappyScore", 7}, {"HappyScore2", 7}}}, false},
      {"none", {}, false},
      {"the lowest", Stat("PvPScore", 0), true},
      {"the highest", Stat("PvPScore", 1'000'000), true},
      {"two at once", {{{"HappyScore", 300}, {"IQ_Ranking", 120}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply<UpdatePlayerStatisticsResult> reply = core->UpdatePlayerStatistics(ticket, c.request);
    EXPECT_EQ(reply.ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(reply.error.code, ErrorCode::kInvalidParams);
      EXPECT_FALSE(reply.error.message.empty());
    }
  }
  EXPECT_EQ(Values(ticket, "PvPScore"), std::vector<int32_t>{1'000'000});
  EXPECT_EQ(Values(ticket, "HappyScore"), std::vector<int32_t>{300}) << "a refused batch wrote nothing";
  EXPECT_EQ(Values(ticket, "IQ_Ranking"), std::vector<int32_t>{120});
}

TEST_F(CoreTest, AnotherPlayerReadsOnlyTheListedFieldsOfARecordThatIsAnObject) {
  const LoginResult owner = Login("owner");
  const std::string visitor = Login("visitor").sessionTicket;
  struct Case {
    const char* name;
    std::string stored;
    std::optional<std::string> seen;
  };
  // The visitor's copy is compared as text, so the listed fields must come through unchanged, with
  // isLogin, coin and linkedId dropped. Stored text that is not an object has no fields to pick
  // from, so nothing is handed over.
  const std::vector<Case> cases = {
      {"a full record",
       R"({"isLogin":true,"namePlayer":"Robin","linkAvatar":"a","flagLink":"f","idAvatarLocal":3,"scorePVP":40,)"
       R"("coin":7,"linkedId":"secret"})",
       R"({"namePlayer":"Robin","linkAvatar":"a","flagLink":"f","idAvatarLocal":3,"scorePVP":40})"},
      {"some fields", R"({"scorePVP":12,"linkedId":"secret"})", R"({"scorePVP":12})"},
      {"not JSON", "namePlayer=Robin", std::nullopt},
      {"a list", R"(["namePlayer","Robin"])", std::nullopt},
      {"nested past any record", std::string(200, '[') + std::string(200, ']'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(core->UpdateUserData(owner.sessionTicket, {{{"DATA_NORMAL_PLAYER", c.stored}}, {}}).ok());
    // Naming another player's id asks for their data; a request without an id, as in the ticket
    // test, reads the caller's own.
    Reply<GetUserDataResult> seen = core->GetUserData(visitor, {owner.playerId, {}});
    ASSERT_TRUE(seen.ok());
    auto record = seen.result->data.find("DATA_NORMAL_PLAYER");
    // Just the record is held back; the call itself still succeeds.
    if (!c.seen) {
      EXPECT_EQ(record, seen.result->data.end());
      continue;
    }
    ASSERT_NE(record, seen.result->data.end());
    EXPECT_EQ(record->second.value, *c.seen);
    // The owner reads their own record whole.
    EXPECT_EQ(core->GetUserData(owner.sessionTicket, {owner.playerId, {}}).result->data.at("DATA_NORMAL_PLAYER").value,
              c.stored);
  }
}

TEST_F(CoreTest, BoardsPageInRankOrderWithTheProfilePartsAsked) {
  std::vector<BackendCore::SeedPlayer> seeds;
  for (int i = 0; i < 30; ++i) {
    // Values run 1000, 990 and so on down to 710, so seed 0 alone starts level with the 1000
    // posted below, and the caller makes the board 31 rows long.
    seeds.push_back({"seed-" + std::to_string(i), "Seed " + std::to_string(i), {{"HappyScore", 1000 - 10 * i}}});
  }
  const std::vector<std::string> ids = core->AddPlayers(seeds);
  ASSERT_EQ(ids.size(), 30u);
  ASSERT_TRUE(core->SetCountry(ids[0], "VN"));
  EXPECT_FALSE(core->SetCountry(ids[0], "vn1")) << "a country is two capital letters";
  const LoginResult me = Login("me");
  ASSERT_TRUE(core->UpdateAvatarUrl(me.sessionTicket, {"https://pictures.example/me.png"}).ok());
  ASSERT_TRUE(core->UpdateUserTitleDisplayName(me.sessionTicket, {"Me"}).ok());
  ASSERT_TRUE(core->UpdatePlayerStatistics(me.sessionTicket, Stat("HappyScore", 1000)).ok());

  GetLeaderboardRequest page{"HappyScore", 0, 3, ProfileConstraints{true, true, true}};
  Reply<GetLeaderboardResult> top = core->GetLeaderboard(me.sessionTicket, page);
  ASSERT_TRUE(top.ok());
  const auto& rows = top.result->leaderboard;
  ASSERT_EQ(rows.size(), 3u);
  // Equal values: who reached it first ranks first.
  EXPECT_EQ(rows[0].playFabId, ids[0]);
  EXPECT_EQ(rows[1].playFabId, me.playerId);
  EXPECT_EQ(rows[1].position, 1);
  EXPECT_EQ(rows[2].displayName, "Seed 1");
  ASSERT_TRUE(rows[0].profile && rows[1].profile);
  ASSERT_EQ(rows[0].profile->locations.size(), 1u);
  EXPECT_EQ(rows[0].profile->locations[0].countryCode, "VN");
  EXPECT_FALSE(rows[0].profile->avatarUrl);
  EXPECT_EQ(rows[1].profile->avatarUrl.value_or(""), "https://pictures.example/me.png");
  EXPECT_TRUE(rows[1].profile->locations.empty());
  EXPECT_EQ(rows[1].profile->displayName.value_or(""), "Me");

  // Without constraints, no profile; past the end, nothing.
  Reply<GetLeaderboardResult> later = core->GetLeaderboard(me.sessionTicket, {"HappyScore", 29, 10, {}});
  ASSERT_EQ(later.result->leaderboard.size(), 2u);
  EXPECT_EQ(later.result->leaderboard[0].position, 29);
  EXPECT_FALSE(later.result->leaderboard[0].profile);
  // Starting one past the last row is an empty page, but a negative start is an error.
  EXPECT_TRUE(core->GetLeaderboard(me.sessionTicket, {"HappyScore", 31, 10, {}}).result->leaderboard.empty());
  EXPECT_EQ(core->GetLeaderboard(me.sessionTicket, {"HappyScore", -1, 10, {}}).error.code, ErrorCode::kInvalidParams);

  // Dropping to the bottom moves the player there at once.
  ASSERT_TRUE(core->UpdatePlayerStatistics(me.sessionTicket, Stat("HappyScore", 0)).ok());
  Reply<GetLeaderboardResult> around = core->GetLeaderboardAroundPlayer(me.sessionTicket, {"HappyScore", 4, {}, {}});
  // The player now sits in last place, so the window cannot be centred; it ends at position 30 and
  // still has the four rows asked for.
  ASSERT_EQ(around.result->leaderboard.size(), 4u);
  EXPECT_EQ(around.result->leaderboard.back().playFabId, me.playerId);
  EXPECT_EQ(around.result->leaderboard.back().position, 30);
}

TEST_F(CoreTest, ABoardFollowsWhatAnotherProcessWritesToTheSameStore) {
  std::unique_ptr<BackendCore> other = OpenCore();
  const LoginResult here = Login("here");
  const LoginResult there = Login("there", other.get());
  ASSERT_TRUE(core->UpdatePlayerStatistics(here.sessionTicket, Stat("PvPScore", 10)).ok());
  // This read has to come before the other core's write: a board kept in memory from here would
  // miss the 20.
  EXPECT_EQ(Values(here.sessionTicket, "PvPScore"), std::vector<int32_t>{10});
  ASSERT_TRUE(other->UpdatePlayerStatistics(there.sessionTicket, Stat("PvPScore", 20)).ok());
  EXPECT_EQ(Values(here.sessionTicket, "PvPScore"), (std::vector<int32_t>{20, 10}));
  // Sessions are each process's own.
  EXPECT_EQ(core->PlayerOf(there.sessionTicket), "");
}

TEST_F(CoreTest, TheTitleStoreAndTheServerTimeAnswerALoggedInPlayer) {
  const std::string ticket = Login("device-a").sessionTicket;
  Reply<GetStoreItemsResult> store = core->GetStoreItems(ticket, {"ConfigGame", "Config"});
  ASSERT_TRUE(store.ok());
  ASSERT_FALSE(store.result->store.empty());
  const engine::Json config = engine::Json::parse(store.result->store[0].customData);
  EXPECT_TRUE(config.at("PVP1Config").at("version").is_number_integer());
  EXPECT_EQ(core->GetStoreItems(ticket, {"ConfigGame", "Nowhere"}).error.code, ErrorCode::kInvalidParams);

  const auto noon = std::chrono::system_clock::time_point(std::chrono::seconds(1'760'000'000));
  core->SetClock([noon] { return noon; });
  EXPECT_EQ(core->GetTime(ticket).result->time, noon);
}

TEST_F(CoreTest, ASocialIdentityBelongsToOneAccountAtATime) {
  ASSERT_TRUE(core->AddSocialToken("token-robin", "fb-robin"));
  const LoginResult a = Login("device-a");
  const LoginResult b = Login("device-b");
  EXPECT_EQ(core->LinkFacebookAccount(a.sessionTicket, {"no-such-token", false}).error.code,
            ErrorCode::kInvalidSocialToken);
  ASSERT_TRUE(core->LinkFacebookAccount(a.sessionTicket, {"token-robin", false}).ok());
  EXPECT_TRUE(core->LinkFacebookAccount(a.sessionTicket, {"token-robin", false}).ok()) << "linking again is fine";
  // Without the force flag the second account is refused, and the login below shows the link has
  // not moved.
  EXPECT_EQ(core->LinkFacebookAccount(b.sessionTicket, {"token-robin", false}).error.code,
            ErrorCode::kLinkedAccountAlreadyClaimed);
  Reply<LoginResult> social = core->LoginWithFacebook({"token-robin", true});
  ASSERT_TRUE(social.ok());
  EXPECT_EQ(social.result->playerId, a.playerId);
  EXPECT_FALSE(social.result->newlyCreated);
  // Forced, the identity moves.
  ASSERT_TRUE(core->LinkFacebookAccount(b.sessionTicket, {"token-robin", true}).ok());
  EXPECT_EQ(core->LoginWithFacebook({"token-robin", true}).result->playerId, b.playerId);

  // A new identity gets an account of its own, which no custom id reaches.
  ASSERT_TRUE(core->AddSocialToken("token-kim", "fb-kim"));
  EXPECT_EQ(core->LoginWithFacebook({"token-kim", false}).error.code, ErrorCode::kAccountNotFound);
  Reply<LoginResult> kim = core->LoginWithFacebook({"token-kim", true});
  ASSERT_TRUE(kim.ok());
  EXPECT_TRUE(kim.result->newlyCreated);
  // Custom ids that look like how a social identity might be stored. Each login here makes an
  // ordinary account, and none may land on the social one; otherwise knowing the identity would be
  // enough to enter without a token.
  for (const char* guess : {"fb-kim", "facebook:fb-kim", "social-fb-kim"}) {
    EXPECT_NE(Login(guess).playerId, kim.result->playerId) << guess;
  }
}

TEST_F(CoreTest, AGoogleIdentityLinksAndLogsInOnlyByAFreshCodeIssuedForIt) {
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'760'000'000));
  // The clock reads now by reference, so the test moves time by changing that variable.
  core->SetClock([&now] { return now; });
  const LoginResult a = Login("device-a");
  const LoginResult b = Login("device-b");
  auto code = [&](const char* googleId) { return core->IssueGoogleAuthCode(googleId); };
  auto link = [&](const LoginResult& who, const std::string& c) { return core->LinkGoogleAccount(who.sessionTicket, {c}); };
  auto login = [&](const std::string& c) { return core->LoginWithGoogleAccount({"title", c}); };

  EXPECT_TRUE(core->IssueGoogleAuthCode("").empty());
  const std::string first = code("g-robin");
  EXPECT_EQ(first.size(), 64u);
  EXPECT_NE(first, code("g-robin")) << "each sign-in has its own code";
  // Codes set aside here are redeemed later: expiring stays unused until the clock has moved,
  // claimed goes through a refused link first, and kept is spent after the table has run.
  const std::string expiring = code("g-robin");
  const std::string kim = code("g-kim");
  const std::string claimed = code("g-robin");
  const std::string kept = code("g-robin");

  struct Case {
    const char* name;
    std::function<CloudError()> call;
    std::optional<ErrorCode> refused;
  };
  auto linkCode = [&](const LoginResult& who, const std::string& c) {
    // The code is copied into the closure because the argument can be a temporary, gone before the
    // table runs; who refers to a or b, which live to the end of the test.
    return [&, c] { return link(who, c).error; };
  };
  auto loginCode = [&](const std::string& c) { return [&, c] { return login(c).error; }; };
  // Order matters, since the rows share codes and links. The code in first links a and is then
  // spent. The one in claimed is refused for b because a holds the identity, but that refusal does
  // not spend it, so it still logs in once and then stops working.
  const std::vector<Case> cases = {
      {"login, identity not linked yet", loginCode(kim), ErrorCode::kAccountNotFound},
      {"made-up code", linkCode(a, std::string(64, 'a')), ErrorCode::kInvalidSocialToken},
      {"empty code", linkCode(a, ""), ErrorCode::kInvalidSocialToken},
      {"fresh link", linkCode(a, first), std::nullopt},
      {"the same code again", linkCode(a, first), ErrorCode::kInvalidSocialToken},
      {"claimed by another account", linkCode(b, claimed), ErrorCode::kLinkedAccountAlreadyClaimed},
      {"relink to the same account", linkCode(a, code("g-robin")), std::nullopt},
      {"login after a refused link, same code", loginCode(claimed), std::nullopt},
      {"login, the used code again", loginCode(claimed), ErrorCode::kInvalidSocialToken},
      {"no session", [&] { return core->LinkGoogleAccount("", {code("g-robin")}).error; }, ErrorCode::kNotLoggedIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CloudError error = c.call();
    if (c.refused) {
      EXPECT_EQ(error.code, *c.refused);
    } else {
      // A successful reply carries a default error, which is kUnknown with an empty message; both
      // are checked to tell it from a real unknown failure.
      EXPECT_TRUE(error.code == ErrorCode::kUnknown && error.message.empty()) << error.message;
    }
  }
  Reply<LoginResult> robin = login(kept);
  ASSERT_TRUE(robin.ok());
  EXPECT_EQ(robin.result->playerId, a.playerId);
  EXPECT_FALSE(robin.result->newlyCreated);
  EXPECT_EQ(core->PlayerOf(robin.result->sessionTicket), a.playerId);

  // A code outlives its lifetime by nothing.
  now += BackendCore::kGoogleAuthCodeLifetime;
  // Time has moved exactly one lifetime since the code was issued, so the limit itself already
  // counts as expired. The code was not used before, which leaves its age as the ground for
  // refusal.
  EXPECT_EQ(login(expiring).error.code, ErrorCode::kInvalidSocialToken);

  // One identity per account: linking another replaces the first, which is
  // then free for another account.
  ASSERT_TRUE(link(a, code("g-kim")).ok());
  EXPECT_EQ(login(code("g-kim")).result->playerId, a.playerId);
  // Not refused as a bad code: the code is fine, but the identity lost its account when a took the
  // other one.
  EXPECT_EQ(login(code("g-robin")).error.code, ErrorCode::kAccountNotFound);
  ASSERT_TRUE(link(b, code("g-robin")).ok());
  EXPECT_EQ(login(code("g-robin")).result->playerId, b.playerId);

  // The store holds no code in the clear.
  const std::string unused = code("g-kim");
  // Closing the core first lets SQLite finish with the files. The code in unused was not redeemed,
  // so using it up cannot explain its absence; kept covers one that was. A WAL file that no longer
  // exists reads as empty.
  core.reset();
  for (const char* file : {"cloud.db", "cloud.db-wal"}) {
    std::ifstream in(folder.path() / file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(unused), std::string::npos) << file;
    EXPECT_EQ(bytes.find(kept), std::string::npos) << file;
  }
}

TEST_F(CoreTest, AStoreFromBeforeGoogleAccountsIsMigratedAndKeepsItsPlayers) {
  core.reset();
  const std::string path = (folder.path() / "old.db").string();
  {
    // The tables an earlier build made, with one player and no version.
    sqlite3* db = nullptr;
    // Built through SQLite directly with no user_version set, so the version reads as 0 and the
    // core has to bring the store forward when it opens it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE players (player_id TEXT PRIMARY KEY NOT NULL, custom_id TEXT NOT NULL UNIQUE,"
                           " created_ms INTEGER NOT NULL, data_version INTEGER NOT NULL DEFAULT 0);"
                           "INSERT INTO players VALUES ('00AA00AA00AA00AA', 'device-old', 1, 4);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  std::string error;
  std::unique_ptr<BackendCore> old = BackendCore::Open(path, TitleRules(), error);
  ASSERT_TRUE(old) << error;
  // Account creation is off, so this succeeds only if the old row came through the migration.
  Reply<LoginResult> back = old->LoginWithCustomId({"device-old", false});
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.result->playerId, "00AA00AA00AA00AA");
  ASSERT_TRUE(old->LinkGoogleAccount(back.result->sessionTicket, {old->IssueGoogleAuthCode("g-old")}).ok());
  old.reset();
  // The core is closed by now, so the version read here is what reached the disk.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), 2);
  sqlite3_finalize(version);
  sqlite3_close(db);
  // Opened again, nothing is run twice and the link is still there.
  old = BackendCore::Open(path, TitleRules(), error);
  ASSERT_TRUE(old) << error;
  Reply<LoginResult> google = old->LoginWithGoogleAccount({"", old->IssueGoogleAuthCode("g-old")});
  ASSERT_TRUE(google.ok());
  EXPECT_EQ(google.result->playerId, "00AA00AA00AA00AA");
}

TEST(BackendRulesTest, TextThatIsNotRulesIsRefusedWithAReason) {
  // Each text breaks a single rule. The bound 4294967296 is 2^32, which does not fit a 32-bit
  // statistic value, and a quoted "0" is a string that is not converted to a number.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"bounds not numbers", R"({"statistics":{"PvPScore":{"min":"0","max":5}}})"},
      {"min above max", R"({"statistics":{"PvPScore":{"min":6,"max":5}}})"},
      {"bound past 32 bits", R"({"statistics":{"PvPScore":{"min":0,"max":4294967296}}})"},
      {"fields not a list", R"({"publicFields":{"DATA_NORMAL_PLAYER":"namePlayer"}})"},
      {"a store without items", R"({"stores":[{"catalogVersion":"C","storeId":"S"}]})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(BackendRules::Parse(text, error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // Each section is optional, so an empty object is a valid set of rules.
  EXPECT_TRUE(BackendRules::Parse("{}", error)) << error;
}

TEST_F(CoreTest, EmailAccountsLogInOnlyWithTheirPasswordWhichIsNotKeptInTheClear) {
  const std::string password = "Secret-482913";
  Reply<LoginResult> made = core->RegisterPlayFabUser({"Tester1@accounts.invalid", password, "tester1"});
  ASSERT_TRUE(made.ok()) << made.error.message;
  EXPECT_TRUE(made.result->newlyCreated);
  EXPECT_EQ(core->PlayerOf(made.result->sessionTicket), made.result->playerId) << "a registration logs in";

  // Letter case differs in both halves of the address, so neither may matter when the account is
  // looked up.
  Reply<LoginResult> again = core->LoginWithEmailAddress({"tester1@ACCOUNTS.invalid", password});
  ASSERT_TRUE(again.ok()) << again.error.message;
  EXPECT_EQ(again.result->playerId, made.result->playerId) << "the address in any case is one account";
  EXPECT_FALSE(again.result->newlyCreated);

  // A wrong password and an unknown address answer alike, and start no session.
  for (const LoginWithEmailAddressRequest& wrong :
       {LoginWithEmailAddressRequest{"tester1@accounts.invalid", "Secret-482914"},
        LoginWithEmailAddressRequest{"tester1@accounts.invalid", ""},
        LoginWithEmailAddressRequest{"nobody@accounts.invalid", password}}) {
    Reply<LoginResult> refused = core->LoginWithEmailAddress(wrong);
    EXPECT_FALSE(refused.ok()) << wrong.email << " / " << wrong.password;
    // One code for both cases, so the answer does not reveal which addresses have an account.
    EXPECT_EQ(refused.error.code, ErrorCode::kInvalidEmailOrPassword) << wrong.email;
  }

  // Taken addresses and names, and requests that are no account at all.
  const std::vector<std::pair<RegisterPlayFabUserRequest, ErrorCode>> refusals = {
      {{"TESTER1@accounts.invalid", password, "tester2"}, ErrorCode::kEmailAddressNotAvailable},
      {{"tester2@accounts.invalid", password, "Tester1"}, ErrorCode::kUsernameNotAvailable},
      {{"no-at-sign.invalid", password, "tester3"}, ErrorCode::kInvalidParams},
      {{"tester3@nodot", password, "tester3"}, ErrorCode::kInvalidParams},
      {{"tes ter3@accounts.invalid", password, "tester3"}, ErrorCode::kInvalidParams},
      {{"tester3@accounts.invalid", "12345", "tester3"}, ErrorCode::kInvalidParams},
      {{"tester3@accounts.invalid", password, "t3"}, ErrorCode::kInvalidParams},
      {{"tester3@accounts.invalid", password, "tester'; DROP TABLE players;--"}, ErrorCode::kInvalidParams},
  };
  // Names clash regardless of letter case, as addresses do: Tester1 is taken by tester1. The
  // invalid rows each spoil one field, such as a five-character password or a two-character name.
  for (const auto& [request, code] : refusals) {
    Reply<LoginResult> refused = core->RegisterPlayFabUser(request);
    EXPECT_FALSE(refused.ok()) << request.email << " " << request.username;
    EXPECT_EQ(refused.error.code, code) << request.email << " " << request.username;
  }
  // Two of the refused rows pair this address with this very password, so an account left behind
  // by either would let the login through.
  EXPECT_EQ(core->LoginWithEmailAddress({"tester3@accounts.invalid", password}).error.code,
            ErrorCode::kInvalidEmailOrPassword)
      << "no refused registration made an account";

  // What is on disk holds no password, and a restart still knows the account.
  core.reset();
  for (const char* file : {"cloud.db", "cloud.db-wal"}) {
    std::ifstream in(folder.path() / file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(password), std::string::npos) << file;
  }
  // Reopening drops the sessions held by the old core, so the stored account alone has to answer.
  // OpenCore can return null, hence the fatal check next.
  core = OpenCore();
  ASSERT_TRUE(core);
  Reply<LoginResult> reopened = core->LoginWithEmailAddress({"tester1@accounts.invalid", password});
  ASSERT_TRUE(reopened.ok()) << reopened.error.message;
  EXPECT_EQ(reopened.result->playerId, made.result->playerId);
}

}  // namespace
}  // namespace cloud
