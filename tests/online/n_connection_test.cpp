#include "online/n_connection.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/cloud/local_cloud_client.h"
#include "platform/device/device.h"
#include "platform/engine/headless_app.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace online {
namespace {

TEST(NConnectionLeaderboard, RowsAroundThePlayerComeWithoutProfilesAndAFailureOnlyLogs) {
  test_support::LogCapture log;
  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine());
  cloud::LocalCloudClient& cloud = cloud::LocalCloudClient::InstallOn(app.engine());
  const std::string other = cloud.AddPlayer("other", "Wren");
  ASSERT_TRUE(cloud.SetStatistic(other, "IQ_Ranking", 90));

  // Not logged in: the read fails, one line says why, and nothing is called.
  int calls = 0;
  NConnection::GetLeaderBoardAroundPlayer2("IQ_Ranking", 10, [&](std::vector<PlayFabLeaderboardMember>) { ++calls; });
  app.Step();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.Count("Leaderboard Get Fail: NotLoggedIn"), 1);

  std::optional<std::string> me;
  cloud.LoginWithCustomId({"me", true}, [&](const cloud::LoginResult& r) { me = r.playerId; }, {});
  app.Step();
  ASSERT_TRUE(me);
  shell::UseProfile(app.engine().prefs()).SetPlayFabId(*me);
  ASSERT_TRUE(cloud.SetStatistic(*me, "IQ_Ranking", 120));
  std::vector<PlayFabLeaderboardMember> rows;
  NConnection::GetLeaderBoardAroundPlayer2("IQ_Ranking", 10, [&](std::vector<PlayFabLeaderboardMember> r) {
    ++calls;
    rows = std::move(r);
  });
  app.Step();
  ASSERT_EQ(calls, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, *me);
  EXPECT_EQ(rows[1].name, "Wren");
  EXPECT_EQ(rows[1].statistic, "90");
  EXPECT_EQ(rows[1].position, 1);
  EXPECT_FALSE(rows[1].linkAvatar.has_value());
  EXPECT_FALSE(rows[1].countryCode.has_value());
}

}  // namespace
}  // namespace online
