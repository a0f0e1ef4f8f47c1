// What a campaign level reports as it is played and won, in the real game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/attribution/local_attribution.h"
#include "platform/remote/local_remote_platform.h"
#include "progression/support/level_end_run.h"
#include "services/ads_analytics/analytics_controller.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace progression {
namespace {

using testing::LevelEndRun;
using testing::Net;

// Plays levels through LevelEndRun and reads back what each of three channels recorded: the local
// analytics records, the local attribution events and the warehouse log's waiting queue. The
// helpers read the current state at every call, so a test can compare before and after a win.
class LevelLogsTest : public ::testing::Test {
 protected:
  std::vector<std::string> LevelEvents() {
    std::vector<std::string> names;
    for (const remote::AnalyticsRecord& r : game.run().remote->localAnalytics().records()) {
      // rfind with position 0 matches only at the start of the name, so this keeps events whose
      // names begin with "level_".
      if (r.kind == remote::AnalyticsRecord::Kind::kEvent && r.name.rfind("level_", 0) == 0) names.push_back(r.name);
    }
    return names;
  }
  int LevelMessages() {
    int count = 0;
    for (const auto& w : publisher_sdk::VantrelSdk::Of(game.engine()).dwhLog().WaitingQueue()) {
      count += w.Kind == "DwhLevelLog";
    }
    return count;
  }
  attribution::LocalAttribution& attribution() {
    // The cast to a reference throws std::bad_cast if the engine holds another kind of
    // attribution.
    return dynamic_cast<attribution::LocalAttribution&>(attribution::Attribution::Of(game.engine()));
  }

  LevelEndRun game;
};

TEST_F(LevelLogsTest, AWinReachesAnalyticsAndAttributionAndOnlyTheInstallsFirstTheWarehouse) {
  game.Begin(12, Net::kOnlineNotLoggedIn);
  ASSERT_TRUE(ads_analytics::AnalyticsController::firebaseInitialized());
  // Analytics and the publisher SDK must both be up before the win whose reports are counted.
  ASSERT_TRUE(game.WaitFor([&] { return publisher_sdk::VantrelSdk::Of(game.engine()).main().InitComplete(); }, 5));
  ASSERT_NE(game.Win(), nullptr);
  EXPECT_EQ(LevelEvents().back(), "level_complete");
  ASSERT_EQ(attribution().Events("af_level_achieved").size(), 1u);
  // Attribution names the level reached, not the one won: winning 12 gives 13.
  EXPECT_EQ(attribution().Events("af_level_achieved")[0]->values.at("af_level"), "13");
  EXPECT_EQ(attribution().Events("level_13_unlock").size(), 1u);
  EXPECT_EQ(LevelMessages(), 1);

  // The next level's start is logged when it plays; its win is not sent to
  // the warehouse.
  game.run().app().Tap(&WinBox::instance()->nextLevelBtn->object());
  ASSERT_TRUE(game.WaitFor([&] { return game.PlayingLevel() == 13 && game.WaitPlaying(); }, 5));
  EXPECT_EQ(LevelEvents().back(), "level_start");
  // The start must be the newest record of any kind, and it is read before the next win adds more.
  const remote::AnalyticsRecord& start = game.run().remote->localAnalytics().records().back();
  EXPECT_EQ(std::get<std::string>(start.parameters.at(0).value), "13");
  ASSERT_NE(game.Win(), nullptr);
  EXPECT_EQ(attribution().Events("level_14_unlock").size(), 1u);
  // The count still stands at 1 after the second win, although attribution did get its unlock
  // event for level 14.
  EXPECT_EQ(LevelMessages(), 1);
}

}  // namespace
}  // namespace progression
