#include "services/ads_analytics/admob_ads.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_manager.h"

namespace ads_analytics {
namespace {

class RewardedVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.engine().scenes().Register("Empty", [](engine::Engine&) {});
    app.Boot("Empty");
    ads = app.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
  }
  void TearDown() override { AdmobAds::SetRewardedAvailable(true); }

  engine::HeadlessApp app;
  AdmobAds* ads = nullptr;
  int rewarded = 0;
  int notLoaded = 0;
};

TEST_F(RewardedVideoTest, AVideoRewardsAfterItsDelayAndResetsTheGap) {
  ads->countdownAds = 40;
  ads->ShowVideoReward([this] { ++rewarded; }, [this] { ++notLoaded; }, {}, ActionWatchVideo::Return, "3", "undo");
  EXPECT_EQ(rewarded, 0);
  app.Advance(AdmobAds::kRewardSeconds + 0.05);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(notLoaded, 0);
  EXPECT_LT(ads->countdownAds, 0.1f);
}

TEST_F(RewardedVideoTest, WithoutAnAdOnlyNotLoadedRuns) {
  AdmobAds::SetRewardedAvailable(false);
  ads->ShowVideoReward([this] { ++rewarded; }, [this] { ++notLoaded; }, {}, ActionWatchVideo::Skip_level, "3", "skip");
  EXPECT_EQ(notLoaded, 1);
  app.Advance(AdmobAds::kRewardSeconds * 4);
  EXPECT_EQ(rewarded, 0);
}

}  // namespace
}  // namespace ads_analytics
