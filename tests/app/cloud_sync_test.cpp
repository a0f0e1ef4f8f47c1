// The cloud copy at start-up, against the local backend: which side a login
// keeps when the two tie or the local profile was just made, and names of
// any script.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/support/game_run.h"
#include "online/home_decor_player_data.h"
#include "online/login_controller.h"
#include "online/player_data.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

namespace fs = std::filesystem;
using online::LoginController;
using shell::UseProfile;

class CloudSyncTest : public ::testing::Test {
 protected:
  // A start that logs in and settles both records.
  static void StartAndSync(GameRun& run) {
    run.Start();
    ASSERT_TRUE(run.FramesUntil([] { return LoginController::isSyncingData(); }, 8));
  }

  // The records the backend holds for this device's account, as the next
  // login would read them.
  struct CloudCopy {
    online::PlayerData main;
    online::HomeDecorPlayerData home;
  };
  std::optional<CloudCopy> ReadCloud() {
    GameRun run(folder.path());
    StartAndSync(run);
    std::optional<CloudCopy> copy;
    cloud::GetUserDataRequest request;
    run.cloud->GetUserData(
        request,
        [&](const cloud::GetUserDataResult& result) {
          auto main = result.data.find("DATA_NORMAL_PLAYER");
          auto home = result.data.find("HOME_DECOR_PLAYER_DATA");
          if (main == result.data.end() || home == result.data.end()) return;
          auto parsedMain = run.root()->services.Shared<online::PlayerData>()->Parse(main->second.value);
          auto parsedHome = run.root()->services.Shared<online::HomeDecorPlayerData>()->Parse(home->second.value);
          if (parsedMain && parsedHome) copy = CloudCopy{*parsedMain, *parsedHome};
        },
        nullptr);
    run.Frames(2);
    return copy;
  }

  test_support::TempFolder folder{"cloud-sync"};
  test_support::LogCapture log;
  device::SettableClock clock{device::DateTime::FromCivil(2025, 3, 14, 10, 0, 0, 0, device::DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
};

TEST_F(CloudSyncTest, ATieKeepsTheCloudRecordWithItsCoins) {
  {
    auto prefs = engine::Prefs::InMemory();
    UseProfile profile(*prefs);
    profile.SetCurrentLevel(5);
    profile.SetCoin(500);
    profile.SetGem(40);
    GameRun run(folder.path(), std::move(prefs));
    StartAndSync(run);
  }
  // The same account on a profile that was reset to nothing: level 5 again,
  // no happy score, no coins. Its store has a save version, so only the
  // comparison decides.
  auto prefs = engine::Prefs::InMemory();
  UseProfile reset(*prefs);
  reset.SetCurrentLevel(5);
  reset.SetVersionData(900);
  GameRun run(folder.path(), std::move(prefs));
  StartAndSync(run);
  UseProfile profile = UseProfile::Current();
  EXPECT_EQ(profile.Coin(), 500);
  EXPECT_EQ(profile.Gem(), 40);
  EXPECT_EQ(profile.CurrentLevel(), 5);
  run.Advance(2);

  const std::optional<CloudCopy> cloudCopy = ReadCloud();
  ASSERT_TRUE(cloudCopy);
  EXPECT_EQ(cloudCopy->home.coin, 500) << "the tie sent the empty profile over the cloud's";
  EXPECT_EQ(cloudCopy->home.gem, 40);
}

TEST_F(CloudSyncTest, AProfileMadeAfterItsStoreWasResetTakesTheCloudCopyBeforeSendingAny) {
  {
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    UseProfile(run.engine().prefs()).SetCurrentLevel(12);
    UseProfile(run.engine().prefs()).SetCoin(321);
    StartAndSync(run);
  }
  // The store goes (a reset, or a file moved aside); the device and its
  // account stay. While the login is slow, the new profile gets ahead.
  fs::remove(folder.path() / "prefs.db");
  {
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    run.cloud->knobs().SetLatency(1);
    run.Start();
    UseProfile(run.engine().prefs()).SetCurrentLevel(30);
    ASSERT_TRUE(run.FramesUntil([] { return LoginController::isSyncingData(); }, 8));
    UseProfile profile = UseProfile::Current();
    EXPECT_EQ(profile.CurrentLevel(), 12);
    EXPECT_EQ(profile.Coin(), 321);
    EXPECT_EQ(profile.CloudPullPending(), 0);
  }
  const std::optional<CloudCopy> cloudCopy = ReadCloud();
  ASSERT_TRUE(cloudCopy);
  EXPECT_EQ(cloudCopy->main.currentLevel, 12) << "the new profile was sent before the cloud copy was taken";
  EXPECT_EQ(cloudCopy->home.coin, 321);

  // Taken once, the profile is the player's own again: progress goes out.
  {
    GameRun run(folder.path(), engine::Prefs::OpenFile(folder.path()));
    UseProfile(run.engine().prefs()).SetCurrentLevel(13);
    StartAndSync(run);
    run.Advance(1);
  }
  const std::optional<CloudCopy> later = ReadCloud();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->main.currentLevel, 13);
}

TEST_F(CloudSyncTest, ANewAccountWithAChineseAndEmojiNameGetsItsDigitBetweenCharacters) {
  // Six characters, the last one four bytes long.
  const std::string name = "小鸟玩家飞🐦";
  auto prefs = engine::Prefs::InMemory();
  UseProfile(*prefs).SetNamePlayer(name);
  GameRun run(folder.path(), std::move(prefs));
  StartAndSync(run);
  EXPECT_TRUE(run.FramesUntil([&] { return run.scene() == "GamePlay"; }, 6));

  const std::string stored = UseProfile::Current().NamePlayer();
  ASSERT_EQ(stored.size(), name.size() + 1);
  // The digit went in five characters before the end: after the first one.
  const size_t at = std::string("小").size();
  EXPECT_EQ(stored.substr(0, at), name.substr(0, at));
  EXPECT_TRUE(stored[at] >= '0' && stored[at] <= '8') << stored;
  EXPECT_EQ(stored.substr(at + 1), name.substr(at));
  // The record went out and reads back with the same name.
  const std::optional<CloudCopy> cloudCopy = ReadCloud();
  ASSERT_TRUE(cloudCopy);
  EXPECT_EQ(cloudCopy->main.namePlayer, stored);
}

}  // namespace
}  // namespace app::testing
