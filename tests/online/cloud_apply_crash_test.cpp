// Kills a process that applies downloaded cloud records over and over, at
// random moments, and checks that the profile it leaves holds one record
// whole: never the version of one and the level of the other.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "online/home_decor_player_data.h"
#include "online/player_data.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "support/killed_child.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace online {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 24;

// A game run on the store in `folder` (in memory when empty).
struct GameOnStore {
  explicit GameOnStore(const fs::path& folder) : app(Options(folder)) {
    device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
    if (!folder.empty()) device.SetPersistentDataPath(folder);
  }
  static engine::HeadlessOptions Options(const fs::path& folder) {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    if (!folder.empty()) options.prefs = engine::Prefs::OpenFile(folder);
    return options;
  }
  engine::HeadlessApp app;
};

// Two downloaded texts per record that differ in every member the profile
// takes, so any mix of the two shows.
struct Texts {
  std::string main[2];
  std::string home[2];
};

Texts MakeTexts() {
  GameOnStore run({});
  Texts texts;
  for (int n = 0; n < 2; ++n) {
    PlayerData main;
    main.isLogin = n == 1;
    main.version = 500 + n;
    main.currentLevel = 40 + n;
    main.currentLevelPlay = 40 + n;
    main.numReturn = 10 + n;
    main.numAddStand = 20 + n;
    main.numRemoveBomb = 30 + n;
    main.numRemoveCage = 40 + n;
    main.numRemoveEgg = 50 + n;
    main.numNumRemoveSleep = 60 + n;
    main.numRemoveJail = 70 + n;
    main.isTutedBuyStand = n == 0;
    main.isTutedReturn = n == 1;
    main.namePlayer = n == 0 ? "Robin" : "Wren";
    main.linkAvatar = "https://example.invalid/" + std::to_string(n) + ".png";
    main.flagLink = n == 0 ? "flags/vn" : "flags/fr";
    main.scorePVP = 1000 + n;
    main.adsAndIapTickit = 5 + n;
    main.freeTickitPVP1 = 1 + n;
    main.lastTimeOnline = n == 0 ? "01/02/2025 03:04:05" : "06/07/2025 08:09:10";
    main.lastTimePlayFab = n == 0 ? "02/03/2025 04:05:06" : "07/08/2025 09:10:11";
    main.currentBird = shell::Json::parse(n == 0 ? R"([{"idBird":1,"idSkin":2}])" : R"([{"idBird":1,"idSkin":3}])");
    main.currentBranchSkin = 2 + n;
    main.currentTheme = 4 + n;
    main.lsOwnedBranchSkin = {0, 2 + n};
    main.lsOwnedThemeSkin = {0, 4 + n};
    main.versionConnectBirdMNGame = main.versionTripleBirdMNGame = 7 + n;
    main.pointConnectBirdMNGame = main.pointTripleBirdMNGame = 80 + n;
    main.tickitBuy = 3 + n;
    main.linkedId = "account-" + std::to_string(n);
    texts.main[n] = main.ToJson();

    HomeDecorPlayerData home;
    home.birdHappyScore = 300 + n;
    home.gem = 120 + n;
    home.coin = 4000 + n;
    home.tickitPlayWithBirdHomeDeCorFree = 2 + n;
    home.iapAdsTickitPlayWithBirdHomeDeCor = 6 + n;
    home.listBirdWasUnlock = {2, 7 + n};
    home.lastTimeResetBirdCare = n == 0 ? "01/30/2025 23:59:58" : "02/28/2025 11:12:13";
    home.firtOpenHomeDecor = n == 0;
    home.completeTutOpenHomeDecor = n == 1;
    home.completeTutFeedBird = n == 0;
    home.completeTutRankHappyScore = n == 1;
    texts.home[n] = home.ToJson();
  }
  return texts;
}

// What the profile reads as once a text has been applied to it: the records
// rebuilt from the store.
struct Profile {
  std::string main;
  std::string home;
  bool operator==(const Profile&) const = default;
};

Profile ProfileAfter(const Texts& texts, int n) {
  GameOnStore run({});
  PlayerData main;
  HomeDecorPlayerData home;
  main.SetData(texts.main[n]);
  home.SetData(texts.home[n]);
  return {PlayerData().ToJson(), HomeDecorPlayerData().ToJson()};
}

// In the child until it is killed: the two texts applied in turn, each round
// reported once both records are in.
[[noreturn]] void ApplyUntilKilled(const fs::path& folder, const Texts& texts, int report) {
  GameOnStore run(folder);
  PlayerData main;
  HomeDecorPlayerData home;
  for (int round = 0; round < 1'000'000; ++round) {
    main.SetData(texts.main[round % 2]);
    home.SetData(texts.home[round % 2]);
    test_support::Report(report, round);
  }
  _exit(5);
}

TEST(CloudApplyCrashTest, AKilledApplyLeavesOneRecordWhole) {
  test_support::LogCapture quiet(engine::Log::Level::kError);
  const Texts texts = MakeTexts();
  const Profile after[2] = {ProfileAfter(texts, 0), ProfileAfter(texts, 1)};
  ASSERT_NE(after[0].main, after[1].main);
  ASSERT_NE(after[0].home, after[1].home);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  test_support::TempFolder folder{"cloud-apply"};
  int applied = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(test_support::RunAndKill(
        [&](int report) { ApplyUntilKilled(folder.path(), texts, report); },
        std::chrono::microseconds(delayUs(random)), true, &child));
    applied += static_cast<int>(child.later.size());

    GameOnStore run(folder.path());
    const std::string main = PlayerData().ToJson();
    const std::string home = HomeDecorPlayerData().ToJson();
    EXPECT_TRUE(main == after[0].main || main == after[1].main) << "a mixed main record: " << main;
    EXPECT_TRUE(home == after[0].home || home == after[1].home) << "a mixed home record: " << home;
  }
  // Not a timing check: children that never got past their first apply
  // could not have been caught part way through a later one.
  EXPECT_GT(applied, 0);
}

}  // namespace
}  // namespace online
