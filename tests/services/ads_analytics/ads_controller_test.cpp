/*
 * Drives the ads controller through a scripted mediation and checks start-up, the reload timing of
 * interstitials and banners, the pairing of events with requests, and the spread of impression
 * revenue. Requests go in through the facade, and events come back either from an ad on screen or
 * straight from Emit, which needs no ad behind it. That lets the tests deliver events late, twice
 * or without a request. The controller has to tie each outcome to the open request, run its action
 * once and then ignore the rest. Counters in the profile and records in the sinks show what got
 * through.
 */
#include "services/ads_analytics/ads_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/ads_analytics/support/ads_fixture.h"

namespace ads_analytics {
namespace {

using Kind = ads::MediationEventKind;
using testing::AdsFixture;

class AdsControllerTest : public AdsFixture {
 protected:
  // Sets nothing but the kind, so the event goes out without impression data. The mediation's own
  // screen stays as it was: emitting a close does not take an ad down.
  void Emit(Kind kind) {
    ads::MediationEvent event;
    event.kind = kind;
    mediation.Emit(event);
  }
  int Loads() const { return mediation.CallCount("LoadInterstitial"); }
};

TEST_F(AdsControllerTest, StartsTheMediationWithTheConsentAnswerAndTheCompanionWithTheSameKey) {
  // Must be set before Start, which passes the answer on as SetConsent(false). The value is static
  // and not part of the fixture, so it is set to true again straight afterwards.
  shell::UseProfile::GDPRContentValue() = false;
  Start();
  shell::UseProfile::GDPRContentValue() = true;
  const std::vector<std::string> expected{"SetConsent(false)", "SetMetaData(is_child_directed=false)",
                                          "ShouldTrackNetworkState(true)", "Init(banner,interstitial,rewarded_video)",
                                          "LoadBanner(bottom)", "LoadInterstitial", "ValidateIntegration"};
  // Guards the range below, which would run past the end of a shorter list. Just the beginning is
  // compared, so further calls after start-up are allowed.
  ASSERT_GE(mediation.calls().size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(mediation.calls().begin(), mediation.calls().begin() + expected.size()),
            expected);
  EXPECT_TRUE(mediation.IsInterstitialReady());
  EXPECT_TRUE(mediation.IsRewardedVideoAvailable());
  EXPECT_TRUE(quality.initialized());
  EXPECT_EQ(quality.appKey(), mediation.appKey());
  EXPECT_EQ(quality.config()->logLevel, ads::AdQualityLogLevel::kInfo);
  ads->Init();  // once per run
  EXPECT_EQ(mediation.initCalls(), 1);
}

TEST_F(AdsControllerTest, LooksForAnInterstitialEveryFiveSecondsAndAtOnceAfterALoadFails) {
  // The loaded one goes without a word from the mediation.
  auto drop = [&] {
    // Turning the fill off drops the loaded ad, and turning it on again lets the next load
    // succeed. With no event sent, the controller can learn of the loss from its periodic check
    // alone.
    mediation.SetFill(ads::AdUnit::kInterstitial, false);
    mediation.SetFill(ads::AdUnit::kInterstitial, true);
  };
  Start();
  drop();
  const int before = Loads();
  // The check falls between 4.5 and 5.5 s, so one load is expected across the two steps and not
  // before the second.
  app.Advance(4.5);
  EXPECT_EQ(Loads(), before);
  app.Advance(1);
  EXPECT_EQ(Loads(), before + 1);
  Settle();
  ASSERT_TRUE(mediation.IsInterstitialReady());
  // A failure starts the checks over: one now, the next 5 s later.
  drop();
  const int atFailure = Loads();
  Emit(Kind::kInterstitialLoadFailed);
  EXPECT_EQ(Loads(), atFailure + 1);
  Settle();
  ASSERT_TRUE(mediation.IsInterstitialReady());
  drop();
  // Counted from the failure, the next check is due after 5 s: still one load at this point, the
  // second after one more second.
  app.Advance(4.5);
  EXPECT_EQ(Loads(), atFailure + 1);
  app.Advance(1);
  EXPECT_EQ(Loads(), atFailure + 2);
}

// The wait grows with each failure: the first retry comes after 0.3 s, the next 0.6 s after that
// one failed. The steps stop just short of each wait and then just past it, so a fixed delay would
// fail the test.
TEST_F(AdsControllerTest, AFailingBannerIsAskedForAgainLaterEachTimeAndShowsOnlyWhenWanted) {
  mediation.SetFill(ads::AdUnit::kBanner, false);
  Start();
  auto bannerLoads = [&] { return mediation.CallCount("LoadBanner(bottom)"); };
  EXPECT_EQ(bannerLoads(), 1);
  app.Advance(0.25);
  EXPECT_EQ(bannerLoads(), 1);
  app.Advance(0.1);  // 0.3 s after the first failure
  EXPECT_EQ(bannerLoads(), 2);
  app.Advance(0.5);
  EXPECT_EQ(bannerLoads(), 2);
  app.Advance(0.2);  // 0.6 s after the second
  EXPECT_EQ(bannerLoads(), 3);
  // A screen hid it; the banner that loads stays hidden until one asks.
  ads->DestroyBanner();
  mediation.SetFill(ads::AdUnit::kBanner, true);
  // Long enough for the next, longer wait to end. The retries go on while the banner is hidden, so
  // it loads without being shown.
  app.Advance(1.3);
  ASSERT_TRUE(mediation.bannerLoaded());
  EXPECT_FALSE(mediation.bannerVisible());
  const int loaded = bannerLoads();
  app.Advance(3);
  EXPECT_EQ(bannerLoads(), loaded);  // no more retries
  // The banner is already loaded, so asking for it is enough to make it visible.
  ads->ShowBanner();
  EXPECT_TRUE(mediation.bannerVisible());
  EXPECT_TRUE(ads->bannerShown());
  // Removing ads hides it for good.
  ads->DestroyBanner();
  profile().SetIsRemoveAds(true);
  ads->ShowBanner();
  EXPECT_FALSE(mediation.bannerVisible());
  EXPECT_FALSE(ads->bannerShown());
}

TEST_F(AdsControllerTest, ABannerThatLoadsWhileWantedShows) {
  mediation.SetFill(ads::AdUnit::kBanner, false);
  Start();
  // Nothing is loaded yet, so the request is remembered and takes effect when a retry brings the
  // banner in.
  ads->ShowBanner();
  EXPECT_FALSE(mediation.bannerVisible());
  mediation.SetFill(ads::AdUnit::kBanner, true);
  app.Advance(1);
  EXPECT_TRUE(mediation.bannerVisible());
}

TEST_F(AdsControllerTest, ABannerThatLoadsAfterAdsWereRemovedStaysHidden) {
  mediation.SetFill(ads::AdUnit::kBanner, false);
  Start();
  profile().SetIsRemoveAds(true);
  // With ads removed the request leaves no wish behind. The retries still load the banner, and it
  // has to stay hidden when it arrives.
  ads->ShowBanner();
  mediation.SetFill(ads::AdUnit::kBanner, true);
  app.Advance(1);
  EXPECT_TRUE(mediation.bannerLoaded());
  EXPECT_FALSE(mediation.bannerVisible());
}

// Each request's actions run once, whatever the mediation reports and in
// whatever order.
class OutOfOrderTest : public AdsControllerTest {
 protected:
  // Level 10 is above the start level of 3, so the interstitials asked for below are not held back
  // by the level.
  void SetUp() override {
    // The ad stays up until the test says what happens to it.
    mediation.SetPresenter([this](const ads::AdScreen&, ads::AdScreenControl control) { screens.push_back(control); });
    profile().SetCurrentLevel(10);
    Start();
  }
  // The callback keeps a reference to the caller's counter, which must therefore outlive the
  // request. The step afterwards gives the presenter the chance to add the new ad to screens. A
  // failed ASSERT leaves this helper and not the test.
  void Interstitial(int& closed) {
    ASSERT_TRUE(ads->ShowInterstitial(false, "Video_NextLevel", [&closed] { ++closed; }));
    app.Step();
  }
  // Passes no close action, so a close must also work when there is nothing to run for it.
  void Rewarded() {
    ads->ShowVideoReward([this] { ++rewards; }, [this] { ++notLoaded; }, nullptr, ActionWatchVideo::Skip_level, "",
                         "Video_Skip");
    app.Step();
  }
  // One control for each ad presented, oldest first, so the size also tells how many ads have come
  // up.
  std::vector<ads::AdScreenControl> screens;
  int rewards = 0;
  int notLoaded = 0;
};

TEST_F(OutOfOrderTest, AShowFailureOrASecondCloseAfterTheCloseRunsNothing) {
  int closed = 0;
  Interstitial(closed);
  ASSERT_EQ(screens.size(), 1u);
  screens[0].Close();
  EXPECT_EQ(closed, 1);
  // The request ended with the close. The late success must not add to the displayed count either,
  // which stays at the 1 from the real show.
  Emit(Kind::kInterstitialShowFailed);
  Emit(Kind::kInterstitialClosed);
  Emit(Kind::kInterstitialShowSucceeded);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 1);
  EXPECT_EQ(profile().NumberOfDisplayedInterstitialD0_D1(), 1);
}

TEST_F(OutOfOrderTest, ARewardWithoutACloseRewardsOnceAndAnotherRequestMayFollow) {
  Rewarded();
  ASSERT_EQ(screens.size(), 1u);
  screens[0].Reward();
  EXPECT_EQ(rewards, 1);
  // The reward is paid as soon as it is reported, without waiting for the close. From then on the
  // outcome is settled: a second reward pays nothing, and a failure cannot turn it into
  // not-loaded.
  Emit(Kind::kRewardedRewarded);
  Emit(Kind::kRewardedShowFailed);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(notLoaded, 0);
  screens[0].Close();
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(wrapper().requestOpen());
}

// A close may overtake its reward, so a request that closed unrewarded can still be paid by a late
// report. That claim is good for one payment and lapses when a new request is made.
TEST_F(OutOfOrderTest, ARewardReportedAfterTheClosePaysOnceUntilTheNextRequest) {
  Rewarded();
  Emit(Kind::kRewardedClosed);  // closed before its reward
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(wrapper().requestOpen());
  Emit(Kind::kRewardedRewarded);
  Emit(Kind::kRewardedRewarded);
  EXPECT_EQ(rewards, 1);
  ASSERT_EQ(screens.size(), 1u);
  // The emitted close did not touch the ad itself, which is still up and has to be closed before
  // the next request.
  screens[0].Close();
  Settle();
  // The second closes unrewarded; the third request forgets it.
  Rewarded();
  ASSERT_EQ(screens.size(), 2u);
  Emit(Kind::kRewardedClosed);
  screens[1].Close();
  Settle();
  Rewarded();
  ASSERT_EQ(screens.size(), 3u);
  // Ends the third request as not loaded. If the second one's claim had survived, the reward
  // emitted next would raise rewards to 2.
  Emit(Kind::kRewardedShowFailed);
  EXPECT_EQ(notLoaded, 1);
  Emit(Kind::kRewardedRewarded);  // nobody waits for it
  EXPECT_EQ(rewards, 1);
  screens[2].Close();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(notLoaded, 1);
}

TEST_F(OutOfOrderTest, ARequestWhileAnAdIsUpGoesOnAtOnceAndTheOpenOneKeepsItsClose) {
  int first = 0;
  int second = 0;
  Interstitial(first);
  // Takes the gap out of play, so the open ad is what holds the second request back.
  ads->countdownAds = 1000;
  EXPECT_TRUE(ads->ShowInterstitial(false, "Video_Replay", [&] { ++second; }));
  EXPECT_EQ(second, 1);
  // A video request meets the same open ad and is answered with not-loaded at once. It must not
  // replace the actions of the interstitial on screen.
  Rewarded();
  EXPECT_EQ(notLoaded, 1);
  EXPECT_EQ(first, 0);
  ASSERT_EQ(screens.size(), 1u);
  screens[0].Close();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 1);
}

// The video request falls back to an interstitial under its own placement. Showing it raises the
// displayed count, but closing it pays the reward and leaves the day's count at 0, so the two
// counters do not move together.
TEST_F(OutOfOrderTest, AnInterstitialStandingInForAVideoRewardsOnItsCloseAndCountsAsShown) {
  mediation.SetFill(ads::AdUnit::kRewardedVideo, false);
  Rewarded();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(mediation.CallCount("ShowInterstitial(Video_Skip)"), 1);
  EXPECT_EQ(profile().NumberOfDisplayedInterstitialD0_D1(), 1);
  // The mediation reports a rewarded video here, but the request is being served by an
  // interstitial, whose close is the event that pays.
  Emit(Kind::kRewardedRewarded);  // not the ad on screen
  EXPECT_EQ(rewards, 0);
  screens[0].Close();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 0);
  // A failed show of the stand-in is the request's failure.
  Settle();
  ASSERT_TRUE(mediation.IsInterstitialReady());
  Rewarded();
  ASSERT_EQ(screens.size(), 2u);
  Emit(Kind::kInterstitialShowFailed);
  EXPECT_EQ(notLoaded, 1);
  screens[1].Close();
  EXPECT_EQ(rewards, 1);
}

TEST_F(OutOfOrderTest, StrayEventsWithNoRequestRunNothing) {
  // Runs through the kinds by number, from 0 up to the count. Among them are a show success, which
  // must not raise the displayed count, and an impression event with no data.
  for (int kind = 0; kind < ads::kMediationEventCount; ++kind) Emit(static_cast<Kind>(kind));
  EXPECT_EQ(rewards + notLoaded, 0);
  EXPECT_EQ(profile().NumberOfDisplayedInterstitialD0_D1(), 0);
}

TEST_F(AdsControllerTest, InterstitialsOfTheFirstTwoDaysAreCountedTogether) {
  struct Case {
    int day;
    int d0d1;
    int d1;
  };
  // Day 0 raises the shared count alone, day 1 raises the shared count and its own, day 2 raises
  // neither.
  const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  profile().SetCurrentLevel(10);
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    profile().SetRetentionD(c.day);
    profile().SetNumberOfDisplayedInterstitialD0_D1(0);
    profile().SetNumberOfDisplayedInterstitialD1(0);
    mediation.LoadInterstitial();
    Settle();
    // Puts the countdown past the gap, since the ad of the case before has just reset it.
    ads->countdownAds = 1000;
    ads->ShowInterstitial(false, "Video_NextLevel", nullptr);
    Watch();
    EXPECT_EQ(profile().NumberOfDisplayedInterstitialD0_D1(), c.d0d1);
    EXPECT_EQ(profile().NumberOfDisplayedInterstitialD1(), c.d1);
  }
}

TEST_F(AdsControllerTest, AnImpressionsRevenueReachesEverySinkAndTheCompanionAlways) {
  struct Case {
    const char* name;
    bool record;
    std::optional<double> revenue;
    int day;
    bool sinks;         // analytics, attribution and the social network heard of it
    float dayRevenue;   // the day-0/day-1 total after it
    // Empty means the companion must hear nothing at all, which is different from being told 0.0.
    std::optional<double> quality;  // what the companion was told
  };
  // A record without revenue reaches the companion as 0.0 and no other sink. On day 2 the sinks
  // still hear of the revenue, but the two-day total stays at 0.
  const Case cases[] = {
      {"day 0", true, 0.004, 0, true, 0.004f, 0.004},
      {"day 2", true, 0.004, 2, true, 0, 0.004},
      {"no revenue", true, std::nullopt, 0, false, 0, 0.0},
      {"no record", false, std::nullopt, 0, false, 0, std::nullopt},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile().SetRetentionD(c.day);
    profile().SetRevenueD0_D1(0);
    // The records pile up over the cases, so each case measures what was added after these marks.
    const size_t analytics = AnalyticsEvents().size();
    const size_t attributions = attribution.records().size();
    const size_t socials = social.records().size();
    const size_t qualities = quality.revenues().size();
    ads::MediationEvent event;
    event.kind = Kind::kImpressionDataReady;
    if (c.record) event.impression = ads::ImpressionData{c.revenue, "Perchline Local", "local_interstitial",
                                                         "rewarded_video", "DE"};
    mediation.Emit(event);
    EXPECT_EQ(AnalyticsEvents().size() - analytics, c.sinks ? 1u : 0u);
    EXPECT_EQ(attribution.records().size() - attributions, c.sinks ? 1u : 0u);
    EXPECT_EQ(social.records().size() - socials, c.sinks ? 1u : 0u);
    EXPECT_FLOAT_EQ(profile().RevenueD0_D1(), c.dayRevenue);
    ASSERT_EQ(quality.revenues().size() - qualities, c.quality ? 1u : 0u);
    if (c.quality) {
      EXPECT_DOUBLE_EQ(quality.revenues().back().revenue, *c.quality);
      // The type follows the text "rewarded_video", although the record also carries
      // "local_interstitial".
      EXPECT_EQ(quality.revenues().back().adType, ads::AdQualityAdType::kRewardedVideo);
      EXPECT_EQ(quality.revenues().back().mediationNetwork, ads::AdQualityMediationNetwork::kSelfMediated);
    }
    // The checks below read the last record in each sink, which in a case that sent nothing would
    // belong to an earlier one.
    if (!c.sinks) continue;
    const remote::AnalyticsRecord& impression = remote.localAnalytics().records().back();
    ASSERT_EQ(impression.name, "ad_impression");
    std::vector<std::string> names;
    for (const remote::Parameter& p : impression.parameters) names.push_back(p.name);
    // Order matters as well as content, because the checks after this read the parameters by
    // index: 0 is the platform, 5 the value.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "currency",
                                               "value"}));
    // Compared exactly, so the value has to travel as a double: 0.004 stored as a float and
    // widened again is a slightly different number. The two-day total above is a float and gets
    // the looser comparison.
    EXPECT_EQ(std::get<double>(impression.parameters[5].value), 0.004);
    EXPECT_EQ(std::get<std::string>(impression.parameters[0].value), "ironSource");
    const attribution::AttributionRecord& revenue = attribution.records().back();
    EXPECT_EQ(revenue.kind, attribution::AttributionRecord::Kind::kAdRevenue);
    EXPECT_EQ(revenue.revenue.monetizationNetwork, "Perchline Local");
    EXPECT_EQ(revenue.revenue.mediationNetwork, attribution::MediationNetwork::kIronSource);
    EXPECT_EQ(revenue.revenue.currencyIso4217Code, "USD");
    EXPECT_EQ(revenue.values, (attribution::Values{{"country", "DE"}, {"ad_unit", "local_interstitial"},
                                                   {"ad_type", "rewarded_video"}}));
    EXPECT_EQ(social.records().back().kind, social::AppEventRecord::Kind::kPurchase);
    EXPECT_DOUBLE_EQ(*social.records().back().value, 0.004);
  }
}

// "rewarded_interstitial" holds both words and counts as rewarded, so that word has to win over
// "interstitial". "Rewarded" with a capital matches nothing and gives undefined.
TEST(AdQualityTypeTest, TheUnitTextNamesTheTypeCaseSensitively) {
  struct Case {
    const char* unit;
    ads::AdQualityAdType type;
  };
  const Case cases[] = {
      {"rewarded_video", ads::AdQualityAdType::kRewardedVideo},
      {"Rewarded", ads::AdQualityAdType::kUndefined},
      {"interstitial", ads::AdQualityAdType::kInterstitial},
      {"rewarded_interstitial", ads::AdQualityAdType::kRewardedVideo},
      {"banner", ads::AdQualityAdType::kBanner},
      {"", ads::AdQualityAdType::kUndefined},
  };
  for (const Case& c : cases) EXPECT_EQ(AdsController::AdQualityType(c.unit), c.type) << c.unit;
}

TEST_F(AdsControllerTest, PausesReachTheMediationOnceStarted) {
  // Before Start the controller passes no pause on, so the counts of 1 further down come from the
  // second pair alone.
  app.engine().SetPaused(true);
  app.engine().SetPaused(false);
  EXPECT_EQ(mediation.CallCount("OnApplicationPause(true)"), 0);
  Start();
  app.engine().SetPaused(true);
  app.engine().SetPaused(false);
  EXPECT_EQ(mediation.CallCount("OnApplicationPause(true)"), 1);
  EXPECT_EQ(mediation.CallCount("OnApplicationPause(false)"), 1);
}

}  // namespace
}  // namespace ads_analytics
