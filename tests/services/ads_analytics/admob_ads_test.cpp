/*
 * Checks when the ad facade shows an interstitial or a rewarded video, which callback it runs, and
 * what that changes in the profile, the countdown and the outgoing messages. The tests set level,
 * remove-ads, countdown and fill around a call to Start, ask for an ad, and let the fixture's
 * Watch carry a shown one to its close. A held-back request answers inside the call and a shown
 * one later, so checks stand both before and after Watch. State carries over from one table case
 * to the next, which is why the loops set it again or compare with a count taken beforehand.
 */
#include "services/ads_analytics/admob_ads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/ads_analytics/support/ads_fixture.h"
#include "shell/remote_config/remote_config_controller.h"

namespace ads_analytics {
namespace {

using testing::AdsFixture;

// Who gets an interstitial between two plays, and what one shown costs.
class InterstitialTest : public AdsFixture {};

// Remove-ads is the one gate here that makes the call return false. The start level returns true
// but holds back before the eligible event is sent, while the gap and a missing ad hold back after
// it. So level 3 expects no event, and 90 s expects the event without an ad.
TEST_F(InterstitialTest, TheGatesHoldTheAdBackAndTheCallerAlwaysGoesOnOnce) {
  struct Case {
    const char* name;
    bool removedAds;
    int level;
    std::optional<const char*> remoteLevel;
    float gap;
    bool loaded;
    bool result;
    bool eligible;  // "af_inters_ad_eligible" sent
    bool shown;
  };
  const Case cases[] = {
      {"ads removed", true, 10, {}, 1000, true, false, false, false},
      {"level 3 is the start level", false, 3, {}, 1000, true, true, false, false},
      {"level 4 is above it", false, 4, {}, 1000, true, true, true, true},
      {"a start level of 3.5 lets 4 pass", false, 4, "3.5", 1000, true, true, true, true},
      {"and holds 3 back", false, 3, "3.5", 1000, true, true, false, false},
      {"90 s since the last ad is the gap", false, 10, {}, 90, true, true, true, false},
      {"91 s is past it", false, 10, {}, 91, true, true, true, true},
      {"none loaded", false, 10, {}, 1000, false, true, true, false},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::RemoteConfigController::Values(app.engine())->Update([&](shell::RemoteValues& v) {
      auto config = std::make_shared<remote::ConfigSnapshot>();
      // Without a remote level the key stays out of the snapshot, and the built-in start level of
      // 3 applies: level 3 is held, level 4 passes.
      if (c.remoteLevel) config->values[AdmobAds::kLevelStartKey] = *c.remoteLevel;
      v.config = config;
      // The values outlive a case, so the key of the 3.5 cases would otherwise still be listed in
      // the cases after them.
      v.keys.clear();
      if (c.remoteLevel) v.keys.insert(AdmobAds::kLevelStartKey);
    });
    profile().SetIsRemoveAds(c.removedAds);
    profile().SetCurrentLevel(c.level);
    profile().SetNumberOfAdsInDay(2);
    // None loaded, then one when the case wants it.
    mediation.SetFill(ads::AdUnit::kInterstitial, false);
    mediation.SetFill(ads::AdUnit::kInterstitial, true);
    if (c.loaded) {
      mediation.LoadInterstitial();
      Settle();
    }
    const int inPlay = shell::UseProfile::NumberOfAdsInPlay();
    const int eligibleBefore = AttributionCount("af_inters_ad_eligible");
    const size_t messagesBefore = AdMessages().size();
    int closed = 0;
    // Starts at -1, which no count can equal, so a callback that never ran cannot pass for one
    // that saw the right number.
    int adsInDayAtClose = -1;
    // The countdown counts up in seconds since the last ad, and the gap must be exceeded, not just
    // met: 90 holds back, 91 passes.
    ads->countdownAds = c.gap;
    const bool result = ads->ShowInterstitial(false, "Video_Replay", [&] {
      ++closed;
      adsInDayAtClose = profile().NumberOfAdsInDay();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(AttributionCount("af_inters_ad_eligible") - eligibleBefore, c.eligible ? 1 : 0);
    // Held back, the caller goes on at once; shown, when the ad closes.
    EXPECT_EQ(closed, c.shown ? 0 : 1);
    EXPECT_EQ(wrapper().requestOpen(), c.shown);
    // For a held-back case this shows that the callback, already run inside the call, does not run
    // a second time.
    Watch();
    EXPECT_EQ(closed, 1);
    const int counted = c.shown ? 1 : 0;
    // Counted before the caller hears of the close.
    EXPECT_EQ(adsInDayAtClose, 2 + counted);
    EXPECT_EQ(profile().NumberOfAdsInDay(), 2 + counted);
    EXPECT_EQ(shell::UseProfile::NumberOfAdsInPlay(), inPlay + counted);
    EXPECT_EQ(AdMessages().size() - messagesBefore, static_cast<size_t>(counted));
    if (c.shown) {
      EXPECT_LT(ads->countdownAds, 0.1f);
      EXPECT_NE(AdMessages().back().find("\"adWhere\":\"Video_Replay\""), std::string::npos) << AdMessages().back();
    }
  }
  // The three shown cases are level 4, level 4 with a start level of 3.5, and 91 s.
  EXPECT_EQ(AttributionCount("af_inters_displayed"), 3);
}

TEST_F(InterstitialTest, TheFirstOfTheRunPassesTheGapAndTheNextWaitsForIt) {
  profile().SetCurrentLevel(10);
  Start();
  int closed = 0;
  ASSERT_TRUE(ads->ShowInterstitial(false, "Video_NextLevel", [&] { ++closed; }));
  EXPECT_TRUE(wrapper().requestOpen());
  Watch();
  ASSERT_EQ(closed, 1);
  Settle();
  // With another ad ready, the gap is what holds the second request back, not a lack of fill.
  ASSERT_TRUE(mediation.IsInterstitialReady());
  ads->ShowInterstitial(false, "Video_NextLevel", [&] { ++closed; });
  EXPECT_EQ(closed, 2);  // at once
  EXPECT_FALSE(wrapper().requestOpen());
  EXPECT_EQ(profile().NumberOfAdsInDay(), 1);
  // Without an action and held back, nothing happens.
  EXPECT_TRUE(ads->ShowInterstitial(false, "Video_NextLevel", nullptr));
}

TEST_F(InterstitialTest, ACloseNeverReachesACallerWhoseAdServiceIsGone) {
  profile().SetCurrentLevel(10);
  Start();
  int closed = 0;
  ASSERT_TRUE(ads->ShowInterstitial(false, "Video_Replay", [&] { ++closed; }));
  // The ad is still on screen when its service goes. The day's count belongs to the handling of
  // the close, so it stays at 0 along with the callback.
  ads->object().Destroy();
  Watch();
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 0);
}

class RewardedTest : public AdsFixture {
 protected:
  void Ask(const char* placement = "Video_Return") {
    ads->ShowVideoReward([this] { ++rewarded; }, [this] { ++notLoaded; }, [this] { ++closed; },
                         ActionWatchVideo::Return, "3", placement);
  }
  // Show calls the mediation has had.
  int Shows() const {
    // rfind with position 0 can match at the start of the string and nowhere else, so this is a
    // prefix test covering both ShowRewardedVideo and ShowInterstitial.
    return static_cast<int>(std::count_if(mediation.calls().begin(), mediation.calls().end(),
                                          [](const std::string& call) { return call.rfind("Show", 0) == 0; }));
  }
  int rewarded = 0;
  int notLoaded = 0;
  int closed = 0;
};

// A loaded video is preferred, an interstitial stands in for it, and with neither the not-loaded
// action runs inside the call. Offline gives that same answer although both ads are loaded.
TEST_F(RewardedTest, WhatIsShownForARewardAndWhatItCosts) {
  struct Case {
    const char* name;
    bool online;
    bool video;
    bool interstitial;
    bool removedAds;
    int rewarded;
    int notLoaded;
    const char* shownAs;  // the mediation call, or nullptr
  };
  const Case cases[] = {
      {"a video", true, true, true, false, 1, 0, "ShowRewardedVideo(Video_Return)"},
      {"never gated by remove-ads", true, true, true, true, 1, 0, "ShowRewardedVideo(Video_Return)"},
      {"an interstitial in its place", true, false, true, false, 1, 0, "ShowInterstitial(Video_Return)"},
      {"nothing loaded", true, false, false, false, 0, 1, nullptr},
      {"offline: the mediation is not asked", false, true, true, false, 0, 1, nullptr},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rewarded = notLoaded = closed = 0;
    mediation.SetFill(ads::AdUnit::kRewardedVideo, c.video);
    mediation.SetFill(ads::AdUnit::kInterstitial, c.interstitial);
    mediation.LoadInterstitial();
    Settle();
    profile().SetIsRemoveAds(c.removedAds);
    device.SetOnline(c.online);
    // 40 s lies inside the 90 s gap and well above 1, so a reset by the reward shows as a drop
    // below 1, and no reset leaves it high.
    ads->countdownAds = 40;
    const int adsInDay = profile().NumberOfAdsInDay();
    // The case without an ad has a null shownAs, which must not reach CallCount.
    const int shownBefore = c.shownAs ? mediation.CallCount(c.shownAs) : 0;
    const int showsBefore = Shows();
    Ask();
    EXPECT_EQ(notLoaded, c.notLoaded);  // at once
    Watch();
    Settle();
    EXPECT_EQ(rewarded, c.rewarded);
    EXPECT_EQ(notLoaded, c.notLoaded);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Shows() - showsBefore, c.shownAs ? 1 : 0);
    if (c.shownAs) {
      EXPECT_EQ(mediation.CallCount(c.shownAs) - shownBefore, 1);
    }
    // A reward holds the next interstitial back for the whole gap.
    EXPECT_EQ(ads->countdownAds < 1, c.rewarded == 1);
    EXPECT_EQ(profile().NumberOfAdsInDay(), adsInDay);
    // Undoes the offline, no-fill and remove-ads settings so that the next case starts from a
    // working mediation.
    device.SetOnline(true);
    mediation.SetFill(ads::AdUnit::kRewardedVideo, true);
    profile().SetIsRemoveAds(false);
  }
  // Each reward wrote its message; the placement names the request.
  ASSERT_EQ(AdMessages().size(), 3u);
  EXPECT_NE(AdMessages()[2].find("\"adWhere\":\"Video_Return\""), std::string::npos);
}

TEST_F(RewardedTest, AVideoClosedBeforeItsEndEndsTheRequestSilently) {
  Start();
  Ask();
  app.Step();
  ASSERT_TRUE(mediation.screen());
  // Closes the ad without a reward first. None of the three actions may run, not even the close
  // action, yet the request must end so that requestOpen falls back to false.
  mediation.screen()->Close();
  Watch();
  EXPECT_EQ(rewarded + notLoaded + closed, 0);
  EXPECT_FALSE(wrapper().requestOpen());
  EXPECT_EQ(ads->countdownAds > 1, true);
}

}  // namespace
}  // namespace ads_analytics
