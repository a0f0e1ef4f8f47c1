// Many calls at once on one backend core, from threads as perchline-server's
// serving threads make them: every call answers once and right, and the
// boards stay in rank order.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/core/backend_core.h"

namespace cloud {
namespace {

TEST(BackendCoreThreadsTest, ManyPlayersCallingAtOnceEachSeeTheirOwnWritesAndOneBoard) {
  std::string error;
  std::optional<BackendRules> rules = BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  ASSERT_TRUE(rules) << error;
  std::unique_ptr<BackendCore> core = BackendCore::Open(BackendCore::kInMemory, std::move(*rules), error);
  ASSERT_TRUE(core) << error;

  constexpr int kPlayers = 6;
  constexpr int kEach = 40;
  // The workers only count failures and the main thread asserts once they are joined, so the
  // counter has to be atomic.
  std::atomic<int> failures{0};
  // Sized before the threads start: each one writes just its own element, and the vector never
  // grows under them.
  std::vector<std::string> tickets(kPlayers);
  std::vector<std::thread> threads;
  for (int p = 0; p < kPlayers; ++p) {
    // `p` is copied because the loop goes on changing it while the threads run; everything else is
    // shared by reference and outlives the joins below.
    threads.emplace_back([&, p] {
      Reply<LoginResult> login = core->LoginWithCustomId({"player-" + std::to_string(p), true});
      if (!login.ok()) {
        ++failures;
        return;
      }
      const std::string& ticket = login.result->sessionTicket;
      tickets[static_cast<size_t>(p)] = ticket;
      for (int i = 1; i <= kEach; ++i) {
        if (!core->UpdateUserData(ticket, {{{"DATA_NORMAL_PLAYER", std::to_string(i)}}, {}}).ok()) ++failures;
        // Player p's scores stay between 1000p + 1 and 1000p + 40, so the ranges never meet and
        // the final ranks don't depend on how the threads interleave.
        if (!core->UpdatePlayerStatistics(ticket, {{{"PvPScore", 1000 * p + i}}}).ok()) ++failures;
        Reply<GetLeaderboardResult> board = core->GetLeaderboard(ticket, {"PvPScore", 0, 100, {}});
        if (!board.ok()) ++failures;
        if (!core->GetLeaderboardAroundPlayer(ticket, {"PvPScore", 10, {}, {}}).ok()) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(failures.load(), 0);

  for (int p = 0; p < kPlayers; ++p) {
    Reply<GetUserDataResult> own = core->GetUserData(tickets[static_cast<size_t>(p)], {});
    ASSERT_TRUE(own.ok());
    // Each accepted update raises the version by one, so 40 shows that no write was lost or
    // counted for another player.
    EXPECT_EQ(own.result->dataVersion, static_cast<uint32_t>(kEach)) << "player " << p;
    EXPECT_EQ(own.result->data.at("DATA_NORMAL_PLAYER").value, std::to_string(kEach));
  }
  Reply<GetLeaderboardResult> board = core->GetLeaderboard(tickets[0], {"PvPScore", 0, 100, {}});
  ASSERT_TRUE(board.ok());
  ASSERT_EQ(board.result->leaderboard.size(), static_cast<size_t>(kPlayers));
  for (int row = 0; row < kPlayers; ++row) {
    // Row 0 is player 5 with 5 * 1000 + 40 = 5040, and row 5 is player 0 with 40.
    EXPECT_EQ(board.result->leaderboard[static_cast<size_t>(row)].statValue, 1000 * (kPlayers - 1 - row) + kEach);
    EXPECT_EQ(board.result->leaderboard[static_cast<size_t>(row)].position, row);
  }
}

}  // namespace
}  // namespace cloud
