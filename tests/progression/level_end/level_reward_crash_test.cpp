// Kills a process that wins level after level and claims each level's
// campaign reward, at random moments, and checks that what the store keeps
// was paid exactly once: the claim level and the coins, gems and pieces it
// stands for always agree.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "economy/data/data_pieces_and_coin.h"
#include "home/bird_home_decor_database.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "progression/level_end/level_end_links.h"
#include "progression/level_end/level_reward.h"
#include "shell/profile/use_profile.h"
#include "support/killed_child.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace progression {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 24;
constexpr int kLastRow = 4000;
constexpr int kStartCoins = 3000;
constexpr int kStartGems = 15;

// A game on the store in `folder`, whose every level up to kLastRow pays a
// coin, two gems and one Spix piece.
struct GameOnStore {
  explicit GameOnStore(const fs::path& folder) : app(Options(folder)) {
    device::LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(folder);
    economy::DataPiecesAndCoin table;
    for (int level = 1; level <= kLastRow; ++level) {
      economy::RewardInCampain row;
      row.level = level;
      row.coin = 1;
      row.gem = 2;
      row.pieceBird = economy::PieceBird(static_cast<int>(economy::BirdName::Spix), 1);
      table.lsRewardInCampain.push_back(row);
    }
    economy::DataPiecesAndCoin::Install(app.engine(), std::move(table));
    LevelEndLinks& links = LevelEndLinks::Of(app.engine());
    links.addBirdPieces = [](int kind, int amount) {
      return home::BirdHomeDecorDatabase::Current().UpdateBirdPiece(kind, amount);
    };
  }
  static engine::HeadlessOptions Options(const fs::path& folder) {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    options.prefs = engine::Prefs::OpenFile(folder);
    return options;
  }
  shell::UseProfile profile() { return shell::UseProfile(app.engine().prefs()); }
  engine::HeadlessApp app;
};

// In the child until it is killed: each round wins the claim level (the
// current level moves past it, saved on its own as the board does) and
// claims, then reports.
[[noreturn]] void WinUntilKilled(const fs::path& folder, int report) {
  GameOnStore game(folder);
  shell::UseProfile profile = game.profile();
  for (int round = 0; round < kLastRow - 1; ++round) {
    profile.SetCurrentLevel(profile.ClaimRewardLevel() + 1);
    ClaimLevelRewards(game.app.engine());
    test_support::Report(report, profile.ClaimRewardLevel());
  }
  _exit(5);
}

TEST(LevelRewardCrashTest, AKilledClaimPaysItsRowWholeOrNotAtAll) {
  test_support::LogCapture quiet(engine::Log::Level::kError);
  test_support::TempFolder folder{"level-reward"};
  {
    GameOnStore fresh(folder.path());
    shell::UseProfile profile = fresh.profile();
    profile.SetCoin(kStartCoins);
    profile.SetGem(kStartGems);
    ASSERT_EQ(profile.ClaimRewardLevel(), 1);
  }
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int claimed = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(test_support::RunAndKill([&](int report) { WinUntilKilled(folder.path(), report); },
                                                     std::chrono::microseconds(delayUs(random)), true, &child));
    claimed += static_cast<int>(child.later.size());

    GameOnStore game(folder.path());
    shell::UseProfile profile = game.profile();
    const int paidRows = profile.ClaimRewardLevel() - 1;
    EXPECT_EQ(profile.Coin(), kStartCoins + paidRows);
    EXPECT_EQ(profile.Gem(), kStartGems + 2 * paidRows);
    EXPECT_EQ((home::BirdPieceData{economy::BirdName::Spix, ""}.Quantity()), paidRows);
    // Never behind what the child reported as done.
    EXPECT_GE(profile.ClaimRewardLevel(), child.LastOr(1));
  }
  // Not a timing check: children that never claimed past their first row
  // could not have been caught part way through a later one.
  EXPECT_GT(claimed, 0);
}

}  // namespace
}  // namespace progression
