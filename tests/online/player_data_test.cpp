/*
 * Checks the two synced records, PlayerData and HomeDecorPlayerData, as they pass between the
 * profile, JSON text and the backend. Building a record reads the profile, ToJson() writes it as
 * text, Parse() returns text as a new record, and SetData() and SetDataSync() apply a downloaded
 * copy to the profile. The tests cover the stored format, what an applied copy changes and leaves
 * alone, text that is refused, which side counts as newer, and when a push goes out or fails. The
 * fixture fixes the clock and installs a catalogue of packs, since dates and bought flags take
 * part in the records.
 */
#include "online/player_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "economy/packs/iap_pack.h"
#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/n_connection.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/device/device.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "support/log_capture.h"

namespace online {
namespace {

using test_support::LogCapture;
using shell::UseProfile;

class RecordTest : public ::testing::Test {
 protected:
  RecordTest() : app(Options()) {
    device = &device::LocalDevice::InstallOn(app.engine());
    cloudClient = &cloud::LocalCloudClient::InstallOn(app.engine());
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
    std::string error;
    // The catalogue has to be installed for the bought flags to have packs to land on. A parse
    // error fails the test with its text and leaves the catalogue out, rather than reading an
    // empty optional.
    std::optional<economy::IAPDatabase> packs = economy::IAPDatabase::Parse(kPacks, &error);
    EXPECT_TRUE(packs) << error;
    if (packs) economy::IAPDatabase::Install(app.engine(), std::move(*packs));
  }
  // Three packs in each list, each with its own bought flag.
  static constexpr std::string_view kPacks = R"({"lstPacksInapp": [
      {"type": "NoAdsPack", "typeBuy": "Inapp", "shortID": "noads", "itemsResult": [{"type": "RemoveAds", "amount": 1}]},
      {"type": "StarterPack", "typeBuy": "Inapp", "shortID": "starter", "itemsResult": [{"type": "Coin", "amount": 9}]},
      {"type": "BigRemoveAdsPack", "typeBuy": "Inapp", "shortID": "big", "itemsResult": [{"type": "Gem", "amount": 5}]}],
    "lstPacksNotInapp": [
      {"type": "NoAdsPack", "typeBuy": "Free", "shortID": "free_a", "itemsResult": [{"type": "Coin", "amount": 1}]},
      {"type": "StarterPack", "typeBuy": "Free", "shortID": "free_b", "itemsResult": [{"type": "Coin", "amount": 2}]},
      {"type": "BigRemoveAdsPack", "typeBuy": "Free", "shortID": "free_c", "itemsResult": [{"type": "Coin", "amount": 3}]}]})";
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  LogCapture log;
  // The clock and the scope that puts it in use are declared before the app, so the app is built,
  // run and destroyed under the fixed time.
  device::SettableClock clock{device::DateTime::FromCivil(2025, 2, 3, 4, 5, 6, 0, device::DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  cloud::LocalCloudClient* cloudClient = nullptr;
};

// A profile with a distinct value in every member the main record reads, and
// the record built from it with the members it only carries set as well.
// Booleans alternate so that two swapped members show.
PlayerData FixedMainRecord() {
  // The profile is filled first and the record constructed after it, because the constructor takes
  // its values from the profile. A setter moved below the construction would not reach the text.
  UseProfile profile = UseProfile::Current();
  shell::VersionedPrefs& prefs = profile.prefs();
  profile.SetIsLoggedIn(true);
  profile.SetCurrentLevel(37);
  profile.SetCurrentLevelPlay(2005);
  profile.SetCurrentNumReturn(11);
  profile.SetCurrentNumAddStand(12);
  profile.SetCurrentNumRemoveBomb(13);
  profile.SetCurrentNumRemoveCage(14);
  profile.SetCurrentNumRemoveEgg(15);
  profile.SetCurrentNumRemoveSleep(16);
  profile.SetCurrentNumRemoveJail(17);
  profile.SetIsTutedBuyStand(true);
  profile.SetIsTutedReturn(false);
  profile.SetNamePlayer("Bird#A1B2C");
  profile.SetAvatarLink("https://example.invalid/a.png");
  profile.SetFlagLink("flags/vn");
  profile.SetAvatarIDLocal(9);
  profile.SetScorePvP(1234);
  profile.SetAdsAndIapTickit(21);
  profile.SetFreeTickitPVP1(3);
  profile.SetLastTimeOnline(device::DateTime::FromCivil(2024, 12, 24, 18, 30, 15, 0, device::DateTimeKind::kUtc));
  profile.SetLastTimePlayFab(device::DateTime::FromCivil(2025, 1, 2, 3, 4, 5, 0, device::DateTimeKind::kUtc));
  profile.SetCurrentBirdSkin(R"([{"idBird":1,"idSkin":3}])");
  profile.SetCurrentBranchSkin(4);
  profile.SetCurrentTheme(5);
  profile.SetOwnedBirdSkin(R"([{"idBird":1,"idSkin":2},{"idBird":1,"idSkin":3}])");
  profile.SetOwnedBranchSkin("[0,4]");
  profile.SetOwnedThemeSkin("[0,5,6]");
  // Several of these values come out twice in the text: version 6, gifts [1,0,2], 88 points and 2
  // free turns appear under both the ConnectBird and the TripleBird member names.
  // tutTripleBirdMNGame is not among them; it is set on the record below.
  prefs.WriteBool(shell::WriteMode::kRaw, shell::StringHelper::FIRST_OPEN_CONNECT_BIRD_MINI_GAME, true);
  prefs.Write(shell::WriteMode::kRaw, shell::StringHelper::VERSION_MINI_GAME_MINIGAME, 6);
  prefs.Write(shell::WriteMode::kRaw, shell::StringHelper::LIST_REWARD_MINI_GAME_CONNECT_BIRD, std::string_view("[1,0,2]"));
  prefs.Write(shell::WriteMode::kRaw, shell::StringHelper::POINT_MINIGAME_CONNECT_BIRD, 88);
  prefs.WriteBool(shell::WriteMode::kRaw, shell::StringHelper::WAS_COMMPLETE_MINI_GAME_CONNECT_BIRD, true);
  prefs.Write(shell::WriteMode::kRaw, shell::StringHelper::CONNECT_BIRD_TURN_FREE, 2);
  prefs.Write(shell::WriteMode::kRaw, shell::StringHelper::CONNECT_BIRD_TURN_BUY, 7);
  profile.SetLinkedId("linked-account-7");
  // Set last: the other setters can raise the save version, and the text expects exactly 42.
  profile.SetVersionData(42);
  PlayerData record;
  record.versionPvP = 3;
  // Two flags here and three in the other list, against a catalogue with three packs in each, so a
  // list shorter than the catalogue is covered too.
  record.lsPackInApp = {true, false};
  record.lsPackNotInApp = {false, true, true};
  record.tutTripleBirdMNGame = true;
  record.tutPvP = false;
  return record;
}

// The same for the home record.
HomeDecorPlayerData FixedHomeRecord() {
  UseProfile profile = UseProfile::Current();
  shell::VersionedPrefs& prefs = profile.prefs();
  profile.SetBirdHappyScore(31);
  profile.SetGem(120);
  profile.SetCoin(4321);
  profile.SetTickitPlayWithBirdHomeDecorFree(2);
  profile.SetAdsAndIapTickitPlayWithBirdHomdeDecor(6);
  // Held as text in the profile but written to the record as an array: "[2,7]" becomes
  // listBirdWasUnlock [2,7].
  profile.SetBirdOfPlayer("[2,7]");
  profile.SetLastTimeResetBirdCare(device::DateTime::FromCivil(2025, 1, 30, 23, 59, 58, 0, device::DateTimeKind::kUtc));
  profile.SetFirstTimeOpenHomeDecor(true);
  prefs.WriteBool(shell::WriteMode::kRaw, HomeDecorPlayerData::kTutOpenHomeDecor, true);
  prefs.WriteBool(shell::WriteMode::kRaw, HomeDecorPlayerData::kTutFeedBird, false);
  prefs.WriteBool(shell::WriteMode::kRaw, HomeDecorPlayerData::kTutUpdateBird, true);
  prefs.WriteBool(shell::WriteMode::kRaw, HomeDecorPlayerData::kTutUnlockTable, false);
  prefs.WriteBool(shell::WriteMode::kRaw, HomeDecorPlayerData::kTutUnlockSofa, true);
  prefs.WriteBool(shell::WriteMode::kRaw, HomeDecorPlayerData::kTutRankHappyScore, false);
  HomeDecorPlayerData record;
  record.listBirdLevel = {3, 1};
  record.listTimeBirdHungry = {"01/02/2025 10:00:00"};
  record.listTimeBirdSick = {"01/03/2025 11:00:00", ""};
  record.listPiece = {4, 0, 9};
  // The pairs are given with type before conceptType and the text keeps that order, which a JSON
  // type that sorts its keys would reverse.
  record.listOwnedDecor = shell::Json::parse(R"([{"type":1,"conceptType":2},{"type":3,"conceptType":0}])");
  record.listUsedDecor = shell::Json::parse(R"([{"type":3,"conceptType":0}])");
  return record;
}

// The records' text as the backend stores it: member names, their order and
// the way each value is written are a format other copies of the game read.
constexpr std::string_view kMainText =
    R"({"isLogin":true,"version":42,"versionPvP":3,"currentLevel":37,"currentLevelPlay":2005,"numReturn":11,)"
    R"("numAddStand":12,"numRemoveBomb":13,"numRemoveCage":14,"numRemoveEgg":15,"numNumRemoveSleep":16,)"
    R"("numRemoveJail":17,"isTutedBuyStand":true,"isTutedReturn":false,"namePlayer":"Bird#A1B2C",)"
    R"("linkAvatar":"https://example.invalid/a.png","flagLink":"flags/vn","idAvatarLocal":9,"scorePVP":1234,)"
    R"("adsAndIapTickit":21,"freeTickitPVP1":3,"lastTimeOnline":"12/24/2024 18:30:15",)"
    R"("lastTimePlayFab":"01/02/2025 03:04:05","lsPackInApp":[true,false],"lsPackNotInApp":[false,true,true],)"
    R"("currentBird":[{"idBird":1,"idSkin":3}],"currentBranchSkin":4,"currentTheme":5,)"
    R"("lsOwnedBirdSkin":[{"idBird":1,"idSkin":2},{"idBird":1,"idSkin":3}],"lsOwnedBranchSkin":[0,4],)"
    R"("lsOwnedThemeSkin":[0,5,6],"tutConnectBirdMNGame":true,"versionConnectBirdMNGame":6,)"
    R"("lsGiftConnectBirdMNGame":[1,0,2],"pointConnectBirdMNGame":88,"wasCompleteConnectBirdMNGame":true,)"
    R"("tutTripleBirdMNGame":true,"versionTripleBirdMNGame":6,"lsGiftTripleBirdMNGame":[1,0,2],)"
    R"("pointTripleBirdMNGame":88,"wasCompleteTripleBirdMNGame":true,"tickitFreeConnectBirdMNGame":2,)"
    R"("tickitFreeTripleBirdMNGame":2,"tickitBuy":7,"tutPvP":false,"linkedId":"linked-account-7"})";

// Dates are month first with a 24-hour clock: January 30 at 23:59:58 is written 01/30/2025
// 23:59:58. Member names are spelled as the stored data has them, firtOpenHomeDecor among them;
// changing a letter makes another key.
constexpr std::string_view kHomeText =
    R"({"birdHappyScore":31,"gem":120,"coin":4321,"tickitPlayWithBirdHomeDeCorFree":2,)"
    R"("iapAdsTickitPlayWithBirdHomeDeCor":6,"listBirdWasUnlock":[2,7],"listBirdLevel":[3,1],)"
    R"("listTimeBirdHungry":["01/02/2025 10:00:00"],"listTimeBirdSick":["01/03/2025 11:00:00",""],)"
    R"("listPiece":[4,0,9],"lastTimeResetBirdCare":"01/30/2025 23:59:58",)"
    R"("listOwnedDecor":[{"type":1,"conceptType":2},{"type":3,"conceptType":0}],)"
    R"("listUsedDecor":[{"type":3,"conceptType":0}],"firtOpenHomeDecor":true,"completeTutOpenHomeDecor":true,)"
    R"("completeTutFeedBird":false,"completeTutUpdateBird":true,"completeTutUnlockTable":false,)"
    R"("completeTutUnlockSofa":true,"completeTutRankHappyScore":false})";

TEST_F(RecordTest, RecordsOfAKnownProfileWriteExactlyTheStoredText) {
  // Compared as whole strings, so a changed order, spacing or number format fails as well as a
  // changed value. Each builder sets up the profile for its own record before building it.
  EXPECT_EQ(FixedMainRecord().ToJson(), kMainText);
  EXPECT_EQ(FixedHomeRecord().ToJson(), kHomeText);
}

TEST_F(RecordTest, StoredTextAppliedToAFreshProfileComesBackWhole) {
  // A fresh install downloads both records. Everything reaches the profile
  // (or the record, for the members only carried) and is read back, but for
  // the local avatar id, which each device keeps its own.
  auto main = std::make_shared<PlayerData>();
  auto home = std::make_shared<HomeDecorPlayerData>();
  const int localAvatar = UseProfile::Current().AvatarIDLocal();
  // The record carries avatar id 9; if the local id were 9 as well, the check could not tell
  // whether it had been overwritten.
  ASSERT_NE(localAvatar, 9);
  // The main record brings the save version 42, and applying the home record after it must leave
  // that number alone.
  main->SetData(kMainText);
  home->SetData(kHomeText);
  // Starts from the stored text itself with two members changed, so all the others must come back
  // as they were and in the same order.
  shell::Json expected = shell::Json::parse(kMainText);
  expected["idAvatarLocal"] = localAvatar;
  // The record's two store flags land on the first two store packs; the
  // third keeps its own.
  expected["lsPackInApp"] = {true, false, false};
  EXPECT_EQ(main->ToJson(), shell::DumpJson(expected));
  EXPECT_EQ(home->ToJson(), kHomeText);
  // Applied as a download: the save version is the record's, not bumped.
  EXPECT_EQ(UseProfile::Current().VersionData(), 42);
  EXPECT_EQ(UseProfile::Current().AvatarIDLocal(), localAvatar);
  // And read again, the text is the same record.
  std::optional<PlayerData> mainAgain = main->Parse(main->ToJson());
  std::optional<HomeDecorPlayerData> homeAgain = home->Parse(kHomeText);
  ASSERT_TRUE(mainAgain && homeAgain);
  EXPECT_EQ(mainAgain->ToJson(), main->ToJson());
  EXPECT_EQ(homeAgain->ToJson(), kHomeText);
}

TEST_F(RecordTest, MainRecordTravelsAsJsonAndReadsBackTheSame) {
  UseProfile profile = UseProfile::Current();
  profile.SetCurrentLevel(37);
  profile.SetNamePlayer("Bird#A1B2C");
  profile.SetOwnedBranchSkin("[0,4]");
  profile.SetOwnedBirdSkin(R"([{"idBird":1,"idSkin":2}])");
  auto record = std::make_shared<PlayerData>();
  const std::string json = record->ToJson();
  // isSyncData is local state of the object and must not travel: a record read from the backend
  // would otherwise claim to be reconciled.
  EXPECT_EQ(json.find("isSyncData"), std::string::npos);
  EXPECT_EQ(json.rfind("{\"isLogin\":false,\"version\":", 0), 0u);  // the record's member order
  std::optional<PlayerData> back = record->Parse(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), json);
  EXPECT_EQ(back->currentLevel, 37);
  EXPECT_EQ(back->lsOwnedBranchSkin, (std::vector<int>{0, 4}));
  EXPECT_EQ(back->lsOwnedBirdSkin[0]["idSkin"], 2);
}

TEST_F(RecordTest, DownloadedRecordAppliesWithoutMovingTheSaveVersion) {
  auto record = std::make_shared<PlayerData>();
  PlayerData cloudCopy = *record;
  cloudCopy.version = 50;
  cloudCopy.currentLevel = 120;
  cloudCopy.lastTimeOnline = "not a date";
  cloudCopy.idAvatarLocal = 9;
  record->SetDataSync(cloudCopy);
  UseProfile profile = UseProfile::Current();
  EXPECT_EQ(profile.VersionData(), 50);
  EXPECT_EQ(profile.CurrentLevel(), 120);
  // An online date that cannot be read is replaced by the current time. Dates are written to whole
  // seconds, so the expected time is cut down: now minus the ticks past the last full second.
  EXPECT_EQ(profile.LastTimeOnline(), clock.Now().AddTicks(-clock.Now().ticks() % device::DateTime::kTicksPerSecond));
  EXPECT_EQ(profile.AvatarIDLocal(), 0);  // carried for others, never applied
  EXPECT_EQ(record->currentLevel, 120);   // mirrors the profile again
  // Written back after a push, the versioned writes each count.
  record->SetLocalData();
  EXPECT_GT(profile.VersionData(), 50);
  EXPECT_FALSE(log.Has(record->linkedId));  // the account id never reaches the log
}

// The campaign rewards of the levels a record brings were paid where they
// were won: the claim level catches up to the record's level, and never
// moves back.
TEST_F(RecordTest, ADownloadedRecordMovesTheRewardClaimUpToItsLevel) {
  struct Case {
    int claimBefore;
    int recordLevel;
    int claimAfter;
  };
  // The larger of the two wins: a claim level of 1 with a record at 120 becomes 120, while 150
  // stays 150. Moving it back to 120 could open levels already paid for to a second payment.
  for (const Case c : {Case{1, 120, 120}, Case{150, 120, 150}}) {
    UseProfile profile = UseProfile::Current();
    profile.SetClaimRewardLevel(c.claimBefore);
    auto record = std::make_shared<PlayerData>();
    PlayerData cloudCopy = *record;
    cloudCopy.currentLevel = c.recordLevel;
    record->SetDataSync(cloudCopy);
    EXPECT_EQ(profile.ClaimRewardLevel(), c.claimAfter) << c.claimBefore;
  }
}

TEST_F(RecordTest, ParsedTextKeepsLocalValuesForMembersItLacksAndRefusesBrokenText) {
  UseProfile::Current().SetScorePvP(77);
  PlayerData record;
  // Parse starts from the local values and lays the text over them, so the missing scorePVP reads
  // 77 and not 0.
  std::optional<PlayerData> parsed = record.Parse(R"({"currentLevel":5})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->currentLevel, 5);
  EXPECT_EQ(parsed->scorePVP, 77);
  // An array instead of an object, text for a number, cut-off JSON, and a number where a list
  // belongs: one wrong member refuses the whole text rather than being passed over.
  for (const char* bad : {"[1]", "{\"currentLevel\":\"five\"}", "{", "{\"currentBird\":3}"}) {
    EXPECT_FALSE(record.Parse(bad)) << bad;
  }
}

TEST_F(RecordTest, HomeTextThatIsNotSuchARecordIsRefusedAndWhatFailedIsLogged) {
  HomeDecorPlayerData home;
  const int coin = UseProfile::Current().Coin();
  struct Case {
    const char* text;
    int errorLines;  // "Parse HomeDecorPlayerData: ..." lines
  };
  // A wrong shape (not an object, or a decor member that is no list) is refused without a line; a
  // wrong value type or broken JSON logs one error for each attempt. Parse and SetData both run
  // per case, so the coin text adds 2 lines and [1] adds 0.
  for (const Case& c : {Case{"[1]", 0}, Case{R"({"listUsedDecor":3})", 0}, Case{R"({"listOwnedDecor":{}})", 0},
                        Case{R"({"coin":"many"})", 1}, Case{"{", 1}}) {
    SCOPED_TRACE(c.text);
    const int before = log.Count("Parse HomeDecorPlayerData: ", engine::Log::Level::kError);
    EXPECT_FALSE(home.Parse(c.text));
    home.SetData(std::string_view(c.text));
    EXPECT_EQ(log.Count("Parse HomeDecorPlayerData: ", engine::Log::Level::kError) - before, 2 * c.errorLines);
    EXPECT_EQ(UseProfile::Current().Coin(), coin);
  }
  const int before = log.Count("Parse PlayerData: ", engine::Log::Level::kError);
  EXPECT_FALSE(PlayerData().Parse(R"({"scorePVP":[]})"));
  EXPECT_EQ(log.Count("Parse PlayerData: ", engine::Log::Level::kError) - before, 1);
}

TEST_F(RecordTest, OnlyAHigherLevelOrHappyScoreCountsAsLocalNewer) {
  UseProfile profile = UseProfile::Current();
  profile.SetCurrentLevel(120);
  profile.SetBirdHappyScore(30);
  PlayerData main;
  HomeDecorPlayerData home;
  struct Case {
    int cloudLevel, cloudScore;
    bool localNewer;
  };
  // A tie keeps the cloud copy: a fresh profile (level 1, score 0) must not
  // replace a cloud record that ties with it.
  for (const Case& c : {Case{119, 29, true}, Case{120, 30, false}, Case{121, 31, false}}) {
    // Both functions compare a cloud record with the profile, the main record by level and the
    // home record by happy score. With 120 and 30 held locally, the local side is newer than 119
    // and 29, but not than equal values or 121 and 31.
    main.currentLevel = c.cloudLevel;
    home.birdHappyScore = c.cloudScore;
    EXPECT_EQ(PlayerData::IsLocalDataNew(main), c.localNewer) << c.cloudLevel;
    EXPECT_EQ(HomeDecorPlayerData::IsLocalDataNew(home), c.localNewer) << c.cloudScore;
  }
}

TEST_F(RecordTest, AProfileThatHasNotTakenTheCloudCopySendsNothingEvenForced) {
  auto record = std::make_shared<PlayerData>();
  // The record counts as reconciled, the client is logged in and the push is forced, so the
  // pending pull is what is left to stop it.
  record->isSyncData = true;
  UseProfile::Current().SetCloudPullPending(UseProfile::kEveryCloudRecord);
  cloudClient->LoginWithCustomId({"device-1", true}, [](const cloud::LoginResult&) {}, nullptr);
  app.Step(2);
  std::optional<cloud::CloudError> refused;
  NConnection::UpdateDataTableBackground(record, nullptr, [&](const cloud::CloudError& e) { refused = e; }, 5, true);
  app.Step(3);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, cloud::ErrorCode::kConnectionError);
  EXPECT_TRUE(refused->message.empty());
  // Starts as true, so a read that is not answered fails the test instead of passing for an absent
  // key.
  bool found = true;
  cloudClient->GetUserData({}, [&](const cloud::GetUserDataResult& r) { found = r.data.count("DATA_NORMAL_PLAYER"); },
                           nullptr);
  app.Step(2);
  EXPECT_FALSE(found);
}

TEST_F(RecordTest, ANameThatIsNotUtf8IsAppliedAndLoggedWithoutThrowing) {
  auto record = std::make_shared<PlayerData>();
  PlayerData cloudCopy = *record;
  // The bytes ff and fe occur in no valid UTF-8 text, and the name must be kept byte for byte. In
  // the literal, '#' ends the second hex escape; a digit or a letter from a to f there would be
  // read as part of it.
  cloudCopy.namePlayer = "Bird\xff\xfe#1";
  EXPECT_NO_THROW(record->SetDataSync(cloudCopy));
  EXPECT_EQ(UseProfile::Current().NamePlayer(), "Bird\xff\xfe#1");
  EXPECT_TRUE(log.Has("Set PlayerData Success"));
  EXPECT_NO_THROW(record->SetLocalData());
}

TEST_F(RecordTest, HomeRecordWithABadResetDateKeepsTheLocalDateAndAppliesTheRest) {
  auto home = std::make_shared<HomeDecorPlayerData>();
  const device::DateTime localReset = UseProfile::Current().LastTimeResetBirdCare();
  HomeDecorPlayerData cloudCopy = *home;
  cloudCopy.coin = 4321;
  // There is no month 31, so the date does not parse. Unlike the main record's online date, which
  // falls back to now, this one leaves the local value standing and logs one error with the text.
  cloudCopy.lastTimeResetBirdCare = "31/31/2025";
  cloudCopy.listBirdWasUnlock = {2, 7};
  home->SetDataSync(cloudCopy);
  UseProfile profile = UseProfile::Current();
  EXPECT_EQ(profile.Coin(), 4321);
  EXPECT_EQ(profile.BirdOfPlayer(), "[2,7]");
  EXPECT_EQ(profile.LastTimeResetBirdCare(), localReset);
  EXPECT_EQ(log.Count("reset: 31/31/2025", engine::Log::Level::kError), 1);
  EXPECT_EQ(home->ToJson().find("isSyncData"), std::string::npos);
}

TEST_F(RecordTest, UnreconciledRecordIsPushedOnlyWhenForced) {
  auto record = std::make_shared<PlayerData>();
  std::optional<cloud::CloudError> refused;
  bool pushed = false;
  // Unforced, it needs a login and its cloud sync first; here there is no
  // login to ask, so it fails (on the next frame, in the one shape).
  NConnection::UpdateDataTableBackground(record, nullptr, [&](const cloud::CloudError& e) { refused = e; }, 5, false);
  // The failure is not reported from inside the call, so a caller can finish its own work before
  // its callback runs.
  EXPECT_FALSE(refused);
  app.Step();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, cloud::ErrorCode::kConnectionError);
  EXPECT_TRUE(refused->message.empty());
  cloudClient->LoginWithCustomId({"device-1", true}, [](const cloud::LoginResult&) {}, nullptr);
  app.Step(2);
  NConnection::UpdateDataTableBackground(record, [&](const cloud::UpdateUserDataResult&) { pushed = true; }, nullptr, 5,
                                         true);
  app.Step(3);
  EXPECT_TRUE(pushed);
  std::optional<std::string> stored;
  cloudClient->GetUserData({}, [&](const cloud::GetUserDataResult& r) { stored = r.data.at("DATA_NORMAL_PLAYER").value; },
                           nullptr);
  app.Step(2);
  ASSERT_TRUE(stored);
  EXPECT_EQ(PlayerData().Parse(*stored)->currentLevel, record->currentLevel);
}

TEST_F(RecordTest, SaveDataOfflineOrLoggedOutFailsAtOnceAndSendsNothing) {
  auto record = std::make_shared<PlayerData>();
  int fails = 0;
  // Unlike the background push above, SaveData calls the failure action before it returns: no
  // frame runs in this test and both calls are counted.
  record->SaveData(nullptr, [&] { ++fails; }, true, true);  // not logged in
  device->SetOnline(false);
  record->SaveData(nullptr, [&] { ++fails; }, true, true);
  EXPECT_EQ(fails, 2);
}

TEST_F(RecordTest, PackFlagsApplyIndexByIndexAndFlagsPastTheCatalogueAreLeftOut) {
  auto record = std::make_shared<PlayerData>();
  const economy::IAPDatabase& packs = economy::IAPDatabase::Of(app.engine());
  // The third pack is bought before the short list comes in; that is what shows a pack beyond the
  // list being left alone instead of reset to false.
  packs.lstPacksInapp[2].SetIsBought(true);
  auto bought = [](const std::vector<economy::IAPPack>& list) {
    std::vector<bool> flags;
    for (const economy::IAPPack& pack : list) flags.push_back(pack.IsBought());
    return flags;
  };

  // A shorter list (an older catalogue): the packs past it keep their flags.
  PlayerData shorter = *record;
  // One flag for three packs: the first takes true, the second stays false, the third keeps the
  // true it had, and the record ends with three flags again.
  shorter.lsPackInApp = {true};
  shorter.lsPackNotInApp = {};
  record->SetDataSync(shorter);
  EXPECT_EQ(bought(packs.lstPacksInapp), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(record->lsPackInApp, (std::vector<bool>{true, false, true})) << "the record mirrors the catalogue";

  // A longer one (a pack this build does not sell): applied as far as the
  // catalogue goes, the rest left out with a line.
  PlayerData longer = *record;
  // Five flags for three packs leave 2 over and four leave 1, the counts in the two log lines.
  // Flags are matched by position, so the order of packs in the catalogue is part of the format.
  longer.lsPackInApp = {false, true, false, true, true};
  longer.lsPackNotInApp = {true, false, true, true};
  EXPECT_NO_THROW(record->SetDataSync(longer));
  EXPECT_EQ(bought(packs.lstPacksInapp), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(bought(packs.lstPacksNotInapp), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(log.Count("2 entries of lsPackInApp name no pack of this build"), 1);
  EXPECT_EQ(log.Count("1 entries of lsPackNotInApp name no pack of this build"), 1);
  EXPECT_EQ(record->lsPackInApp.size(), 3u);
}

TEST(LastFiveChars, AreTheIdsEndReversed) {
  // The last five characters of XYZA1B2C are A1B2C, which reversed give C2B1A. A two-character id
  // gives two characters, without padding.
  EXPECT_EQ(LoginController::GetLastFiveCharOfId("XYZA1B2C"), "C2B1A");
  EXPECT_EQ(LoginController::GetLastFiveCharOfId(""), "00000");
  EXPECT_EQ(LoginController::GetLastFiveCharOfId("AB"), "BA");
}

}  // namespace
}  // namespace online
