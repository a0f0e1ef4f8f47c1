#include "online/player_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/n_connection.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/device/device.h"
#include "platform/device/support/stand_in_fixtures.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_manager.h"
#include "shell/use_profile.h"
#include "shell/versioned_prefs.h"

namespace online {
namespace {

using device::testing::LogLines;
using shell::UseProfile;

class RecordTest : public ::testing::Test {
 protected:
  RecordTest() : app(Options()) {
    device = &device::LocalDevice::InstallOn(app.engine());
    cloudClient = &cloud::LocalCloudClient::InstallOn(app.engine());
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  LogLines log;
  device::SettableClock clock{device::DateTime::FromCivil(2025, 2, 3, 4, 5, 6, 0, device::DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  cloud::LocalCloudClient* cloudClient = nullptr;
};

TEST_F(RecordTest, MainRecordTravelsAsJsonAndReadsBackTheSame) {
  UseProfile profile = UseProfile::Current();
  profile.SetCurrentLevel(37);
  profile.SetNamePlayer("Bird#A1B2C");
  profile.SetOwnedBranchSkin("[0,4]");
  profile.SetOwnedBirdSkin(R"([{"idBird":1,"idSkin":2}])");
  auto record = std::make_shared<PlayerData>();
  const std::string json = record->ToJson();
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
  EXPECT_EQ(profile.LastTimeOnline(), clock.Now().AddTicks(-clock.Now().ticks() % device::DateTime::kTicksPerSecond));
  EXPECT_EQ(profile.AvatarIDLocal(), 0);  // carried for others, never applied
  EXPECT_EQ(record->currentLevel, 120);   // mirrors the profile again
  // Written back after a push, the versioned writes each count.
  record->SetLocalData();
  EXPECT_GT(profile.VersionData(), 50);
  EXPECT_FALSE(log.Mentions(record->linkedId));  // the account id never reaches the log
}

TEST_F(RecordTest, ParsedTextKeepsLocalValuesForMembersItLacksAndRefusesBrokenText) {
  UseProfile::Current().SetScorePvP(77);
  PlayerData record;
  std::optional<PlayerData> parsed = record.Parse(R"({"currentLevel":5})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->currentLevel, 5);
  EXPECT_EQ(parsed->scorePVP, 77);
  for (const char* bad : {"[1]", "{\"currentLevel\":\"five\"}", "{", "{\"currentBird\":3}"}) {
    EXPECT_FALSE(record.Parse(bad)) << bad;
  }
}

TEST_F(RecordTest, LocalWinsATieOnLevelAndOnHappyScore) {
  UseProfile profile = UseProfile::Current();
  profile.SetCurrentLevel(120);
  profile.SetBirdHappyScore(30);
  PlayerData main;
  HomeDecorPlayerData home;
  main.currentLevel = 120;
  home.birdHappyScore = 30;
  EXPECT_TRUE(PlayerData::IsLocalDataNew(main));
  EXPECT_TRUE(HomeDecorPlayerData::IsLocalDataNew(home));
  main.currentLevel = 121;
  home.birdHappyScore = 31;
  EXPECT_FALSE(PlayerData::IsLocalDataNew(main));
  EXPECT_FALSE(HomeDecorPlayerData::IsLocalDataNew(home));
}

TEST_F(RecordTest, HomeRecordWithABadResetDateKeepsTheLocalDateAndAppliesTheRest) {
  auto home = std::make_shared<HomeDecorPlayerData>();
  const device::DateTime localReset = UseProfile::Current().LastTimeResetBirdCare();
  HomeDecorPlayerData cloudCopy = *home;
  cloudCopy.coin = 4321;
  cloudCopy.lastTimeResetBirdCare = "31/31/2025";
  cloudCopy.listBirdWasUnlock = {2, 7};
  home->SetDataSync(cloudCopy);
  UseProfile profile = UseProfile::Current();
  EXPECT_EQ(profile.Coin(), 4321);
  EXPECT_EQ(profile.BirdOfPlayer(), "[2,7]");
  EXPECT_EQ(profile.LastTimeResetBirdCare(), localReset);
  EXPECT_EQ(log.Count(engine::Log::Level::kError, "reset: 31/31/2025"), 1);
  EXPECT_EQ(home->ToJson().find("isSyncData"), std::string::npos);
}

TEST_F(RecordTest, UnreconciledRecordIsPushedOnlyWhenForced) {
  auto record = std::make_shared<PlayerData>();
  std::optional<cloud::CloudError> refused;
  bool pushed = false;
  NConnection::UpdateDataTableBackground(record, nullptr, [&](const cloud::CloudError& e) { refused = e; }, 5, false);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message, "Not Sync.");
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
  record->SaveData(nullptr, [&] { ++fails; }, true, true);  // not logged in
  device->SetOnline(false);
  record->SaveData(nullptr, [&] { ++fails; }, true, true);
  EXPECT_EQ(fails, 2);
}

TEST(LastFiveChars, AreTheIdsEndReversed) {
  EXPECT_EQ(LoginController::GetLastFiveCharOfId("XYZA1B2C"), "C2B1A");
  EXPECT_EQ(LoginController::GetLastFiveCharOfId(""), "00000");
  EXPECT_EQ(LoginController::GetLastFiveCharOfId("AB"), "BA");
}

}  // namespace
}  // namespace online
