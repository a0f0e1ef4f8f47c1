/*
 * Follows an app-open ad from load to show to replacement against a local network whose calls are
 * counted. The first ad after start-up shows as soon as it loads, and later ones are held until
 * the app returns from the background. Whether a held ad may show depends on its age by a settable
 * clock, on the remove-ads flag and on the network still having it. Several tests set remove-ads
 * during start-up, so that the first ad loads and stays held instead of being shown.
 */
#include "services/ads_analytics/app_open_ad_controller.h"

#include <gtest/gtest.h>

#include "platform/device/unbiased_clock.h"
#include "services/ads_analytics/support/ads_fixture.h"

namespace ads_analytics {
namespace {

using testing::AdsFixture;

class AppOpenAdTest : public AdsFixture {
 protected:
  // Fill is on before Start runs, so the start-up load succeeds unless a test turns it off first.
  AppOpenAdTest() { appOpen.SetFill(true); }
  AppOpenAdController& controller() { return ads->AppOpen(); }
  // The app goes to the background and comes back.
  void BackAndFront() {
    app.engine().SetPaused(true);
    app.engine().SetPaused(false);
    app.Step();
  }
  device::SettableClock clock;
  // Declared after the clock it refers to: members are destroyed in reverse order, so the scope
  // ends while the clock still exists.
  device::ScopedClock usingClock{clock};
};

TEST_F(AppOpenAdTest, TheFirstAdShowsTheMomentItLoadsAndTheNextWaitsForTheReturnToTheFront) {
  Start();
  app.Step(2);
  EXPECT_EQ(appOpen.initializeCalls(), 1);
  EXPECT_EQ(appOpen.lastAdUnitId(), controller().adUnitId());
  ASSERT_TRUE(appOpen.screen()) << "shown as soon as it loaded";
  EXPECT_EQ(appOpen.loadCalls(), 1);
  // Runs just past the ad's own length, so it closes by itself.
  app.Advance(ads::LocalAppOpenNetwork::kDefaultAdSeconds + 0.1);
  // Closed: a new one is loaded at once and not shown.
  EXPECT_EQ(appOpen.loadCalls(), 2);
  EXPECT_TRUE(controller().IsAdAvailable());
  app.Step(10);
  EXPECT_EQ(appOpen.shows(), 1);
  BackAndFront();
  app.Step();
  EXPECT_EQ(appOpen.shows(), 2);
  EXPECT_TRUE(log.Has("Showing app open ad."));
  // It opened none of the facade's gates and changed none of its counts.
  EXPECT_EQ(ads->countdownAds > 1, true);
  EXPECT_EQ(profile().NumberOfAdsInDay(), 0);
}

TEST_F(AppOpenAdTest, AnAdIsFreshForFourHoursByTheUnbiasedClock) {
  struct Case {
    const char* name;
    device::Ticks later;
    device::Ticks deviceSkew;
    bool shown;
  };
  // The limit is four full hours: 239 minutes is fresh, 240 is not. In the last row the ad is 10
  // minutes old, and a device clock set a day ahead must not make it look expired.
  const Case cases[] = {
      {"3 h 59 min", std::chrono::minutes(239), device::Ticks(0), true},
      {"4 h", std::chrono::hours(4), device::Ticks(0), false},
      {"the device clock a day ahead", std::chrono::minutes(10), std::chrono::hours(24), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Installs a network for each case, so shows() counts from 0 and can be compared with 1 or 0
    // directly.
    ads::LocalAppOpenNetwork& network = ads::LocalAppOpenNetwork::InstallOn(app.engine());
    AppOpenAdController& fresh = *app.engine().CreateObject("AppOpen")->AddComponent<AppOpenAdController>();
    profile().SetIsRemoveAds(true);  // the start-up ad is not shown
    fresh.Init();
    app.Step(3);
    ASSERT_TRUE(fresh.IsAdAvailable());
    profile().SetIsRemoveAds(false);
    clock.Advance(c.later);
    clock.SetDeviceSkew(c.deviceSkew);
    const int loads = network.loadCalls();
    BackAndFront();
    EXPECT_EQ(network.shows(), c.shown ? 1 : 0);
    // An expired ad is not replaced by the return itself.
    EXPECT_EQ(network.loadCalls(), loads);
    clock.SetDeviceSkew(device::Ticks(0));
    // Otherwise this controller would still be listening when the next case brings the app back to
    // the front.
    fresh.object().Destroy();
    app.Step();
  }
}

TEST_F(AppOpenAdTest, WithAdsRemovedAdsStillLoadAndNeverShow) {
  profile().SetIsRemoveAds(true);
  Start();
  app.Step(3);
  EXPECT_EQ(appOpen.loadCalls(), 1);
  EXPECT_TRUE(controller().IsAdAvailable());
  BackAndFront();
  controller().ShowAppOpenAd();
  app.Step(3);
  EXPECT_EQ(appOpen.shows(), 0);
}

TEST_F(AppOpenAdTest, AFailedLoadIsNotRetriedUntilTheNextShowAsksAgain) {
  appOpen.SetFill(false);
  Start();
  app.Step(3);
  EXPECT_EQ(appOpen.loadCalls(), 1);
  EXPECT_TRUE(log.Has("Failed to load the ad. (reason: no fill)"));
  appOpen.SetFill(true);
  BackAndFront();
  app.Advance(10);
  EXPECT_EQ(appOpen.loadCalls(), 1);
  // An ad loaded by this request is held and not shown on arrival, unlike the one at start-up. It
  // appears at the next return to the front.
  controller().ShowAppOpenAd();  // nothing held: it asks for one
  app.Step(2);
  EXPECT_EQ(appOpen.loadCalls(), 2);
  EXPECT_EQ(appOpen.shows(), 0);
  BackAndFront();
  EXPECT_EQ(appOpen.shows(), 1);
}

TEST_F(AppOpenAdTest, AnAdTheNetworkDroppedShowsNothingAndAFailedShowLoadsAnother) {
  profile().SetIsRemoveAds(true);
  Start();
  app.Step(3);
  profile().SetIsRemoveAds(false);
  // The controller still holds its ad, but the network no longer has it, so availability has to
  // ask the network and not just check for a held ad.
  appOpen.MakeLoadedAdsStale();
  EXPECT_FALSE(controller().IsAdAvailable());
  BackAndFront();
  EXPECT_EQ(appOpen.shows(), 0);
  controller().ShowAppOpenAd();
  app.Step(2);
  EXPECT_EQ(appOpen.loadCalls(), 2);
  EXPECT_EQ(appOpen.destroyed(), 1);  // the dropped one
  // Set after the second load has finished, so the failure hits the show and not a load. The third
  // load then replaces the ad that could not be shown.
  appOpen.knobs().FailNextCall({1, "cannot show"});
  controller().ShowAppOpenAd();
  app.Step(2);
  EXPECT_EQ(appOpen.shows(), 0);
  EXPECT_EQ(appOpen.loadCalls(), 3);
}

TEST_F(AppOpenAdTest, NothingListensBeforeTheNetworkIsUpOrAfterTheControllerIsGone) {
  BackAndFront();
  EXPECT_EQ(appOpen.loadCalls(), 0);
  Start();
  app.Step(3);
  app.Advance(1);
  const int shows = appOpen.shows();
  // The return afterwards must not reach the destroyed controller, so the number of shows stays
  // where it was.
  ads->object().Destroy();
  app.Step();
  BackAndFront();
  EXPECT_EQ(appOpen.shows(), shows);
}

}  // namespace
}  // namespace ads_analytics
