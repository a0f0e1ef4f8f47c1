#include "services/ads_analytics/admob_ads.h"

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_manager.h"
#include "shell/profile/use_profile.h"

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

TEST_F(RewardedVideoTest, WithoutAnAdOrOfflineOnlyNotLoadedRuns) {
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "no ad");
    rewarded = notLoaded = 0;
    AdmobAds::SetRewardedAvailable(offline);
    device::LocalDevice::InstallOn(app.engine()).SetOnline(!offline);
    ads->ShowVideoReward([this] { ++rewarded; }, [this] { ++notLoaded; }, {}, ActionWatchVideo::Skip_level, "3",
                         "skip");
    EXPECT_EQ(notLoaded, 1);
    app.Advance(AdmobAds::kRewardSeconds * 4);
    EXPECT_EQ(rewarded, 0);
  }
}

// Who gets an interstitial between two plays, and what one shown costs.
class InterstitialTest : public RewardedVideoTest {
 protected:
  void TearDown() override {
    AdmobAds::SetInterstitialAvailable(true);
    RewardedVideoTest::TearDown();
  }
  shell::UseProfile profile() { return shell::UseProfile(app.engine().prefs()); }
};

TEST_F(InterstitialTest, ShownOnlyAboveTheStartLevelAfterTheGapWithAdsOn) {
  struct Case {
    const char* name;
    bool removedAds;
    int level;
    float gap;
    bool available;
    bool shown;
  };
  const Case cases[] = {
      {"ads removed", true, 10, 1000, true, false},
      {"level 3 is the start level", false, 3, 1000, true, false},
      {"level 4 is above it", false, 4, 1000, true, true},
      {"90 s since the last ad is the gap", false, 10, 90, true, false},
      {"91 s is past it", false, 10, 91, true, true},
      {"none to show", false, 10, 1000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile().SetIsRemoveAds(c.removedAds);
    profile().SetCurrentLevel(c.level);
    profile().SetNumberOfAdsInDay(2);
    const int inPlay = shell::UseProfile::NumberOfAdsInPlay();
    AdmobAds::SetInterstitialAvailable(c.available);
    int closed = 0;
    int adsInDayAtClose = -1;
    ads->countdownAds = c.gap;
    const bool result = ads->ShowInterstitial(false, "Video_Replay", [&] {
      ++closed;
      adsInDayAtClose = profile().NumberOfAdsInDay();
    });
    EXPECT_EQ(result, c.shown);
    // Without an ad the caller goes on at once; with one, when it closes.
    EXPECT_EQ(closed, c.shown ? 0 : 1);
    EXPECT_EQ(ads->interstitialShowing(), c.shown);
    app.Advance(AdmobAds::kInterstitialSeconds + 0.05);
    EXPECT_EQ(closed, 1);
    const int counted = c.shown ? 1 : 0;
    // Counted before the caller hears of the close.
    EXPECT_EQ(adsInDayAtClose, 2 + counted);
    EXPECT_EQ(profile().NumberOfAdsInDay(), 2 + counted);
    EXPECT_EQ(shell::UseProfile::NumberOfAdsInPlay(), inPlay + counted);
    if (c.shown) {
      EXPECT_LT(ads->countdownAds, 0.1f);
    }
  }
}

TEST_F(InterstitialTest, ASecondRequestWhileOneShowsGoesOnAtOnce) {
  profile().SetCurrentLevel(10);
  ads->countdownAds = 1000;
  int first = 0;
  int second = 0;
  ASSERT_TRUE(ads->ShowInterstitial(false, "Video_Replay", [&] { ++first; }));
  EXPECT_FALSE(ads->ShowInterstitial(false, "Video_NextLevel", [&] { ++second; }));
  EXPECT_EQ(second, 1);
  app.Advance(AdmobAds::kInterstitialSeconds + 0.05);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 1);
}

TEST_F(InterstitialTest, TheCloseIsDroppedWhenTheAdServiceIsGone) {
  profile().SetCurrentLevel(10);
  ads->countdownAds = 1000;
  int closed = 0;
  ASSERT_TRUE(ads->ShowInterstitial(false, "Video_Replay", [&] { ++closed; }));
  ads->object().Destroy();
  app.Advance(AdmobAds::kInterstitialSeconds + 0.05);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 0);
}

}  // namespace
}  // namespace ads_analytics
