// Many calls in flight at once: the game's HTTP worker, the server's serving
// threads and the core between them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend_server.h"
#include "platform/cloud/http_cloud_client.h"
#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "support/temp_folder.h"

namespace server {
namespace {

TEST(ServerThreadsTest, ManyCallsInFlightFromManyPlayersAllAnswerOnceAndRight) {
  test_support::TempFolder folder{"server-threads"};
  std::string error;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  ASSERT_TRUE(rules) << error;
  std::shared_ptr<cloud::BackendCore> core =
      cloud::BackendCore::Open((folder.path() / "cloud.db").string(), std::move(*rules), error);
  ASSERT_TRUE(core) << error;
  ServerOptions options;
  // Several serving threads let calls from different players reach the one core at the same time,
  // which is the situation the final checks are about.
  options.threads = 4;
  std::unique_ptr<BackendServer> server = BackendServer::Start(core, options, error);
  ASSERT_TRUE(server) << error;

  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine());
  constexpr int kPlayers = 4;
  constexpr int kEach = 15;
  std::vector<std::unique_ptr<cloud::HttpCloudClient>> clients;
  int loggedIn = 0;
  for (int p = 0; p < kPlayers; ++p) {
    clients.push_back(std::make_unique<cloud::HttpCloudClient>(app.engine(), server->url()));
    // No error callback is passed, so a failed login shows only as loggedIn staying below kPlayers
    // and the wait after the loop failing. The counter is a plain int, so the callbacks have to
    // run on the thread that pumps the app.
    clients.back()->LoginWithCustomId({"player-" + std::to_string(p), true}, [&](const auto&) { ++loggedIn; },
                                      nullptr);
  }
  ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return loggedIn == kPlayers; }));

  int answers = 0;
  int failures = 0;
  auto ok = [&](const auto&) { ++answers; };
  // A failure counts as an answer too, so the wait for all answers still ends and the test reports
  // the error itself instead of a timeout.
  auto fail = [&](const cloud::CloudError& e) {
    ++answers;
    ++failures;
    ADD_FAILURE() << cloud::ErrorCodeName(e.code) << " " << e.message;
  };
  // Nothing pumps the app inside these loops, so the whole batch is issued before the test waits
  // for an answer. Scores differ by player and by write: write 7 of player 2 sends 207, and the
  // last scores are 14, 114, 214 and 314.
  for (int i = 0; i < kEach; ++i) {
    for (int p = 0; p < kPlayers; ++p) {
      cloud::HttpCloudClient& client = *clients[static_cast<size_t>(p)];
      client.UpdateUserData({{{"DATA_NORMAL_PLAYER", "write " + std::to_string(i)}}, {}}, ok, fail);
      client.UpdatePlayerStatistics({{{"PvPScore", 100 * p + i}}}, ok, fail);
      client.GetLeaderboard({"PvPScore", 0, 100, cloud::ProfileConstraints{true, true, true}}, ok, fail);
    }
  }
  const int expected = 3 * kEach * kPlayers;
  // The target is 3 * 15 * 4 = 180. Waiting for at least that many and then settling gives a
  // surplus answer time to arrive, which the exact comparison then catches.
  ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return answers >= expected; }));
  ASSERT_TRUE(device::testing::Settle(app));
  EXPECT_EQ(answers, expected) << "every call answers exactly once";
  EXPECT_EQ(failures, 0);

  for (int p = 0; p < kPlayers; ++p) {
    std::optional<uint32_t> version;
    clients[static_cast<size_t>(p)]->GetUserData({}, [&](const cloud::GetUserDataResult& r) { version = r.dataVersion; },
                                                 nullptr);
    ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return version.has_value(); }));
    // Fifteen writes must give version 15; a lost write or one applied twice would show as 14 or
    // 16.
    EXPECT_EQ(*version, static_cast<uint32_t>(kEach)) << "player " << p;
  }
  std::optional<size_t> rows;
  clients[0]->GetLeaderboard({"PvPScore", 0, 100, {}}, [&](const auto& r) { rows = r.leaderboard.size(); }, nullptr);
  ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return rows.has_value(); }));
  // Sixty score updates must leave four rows, one for each player.
  EXPECT_EQ(*rows, static_cast<size_t>(kPlayers));
}

}  // namespace
}  // namespace server
