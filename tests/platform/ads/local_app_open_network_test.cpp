/*
 * Drives the local app-open ad network through loading, showing and closing on a headless engine.
 * Load asks for an ad, steps once so that the answer arrives, and subscribes to the ad's events,
 * which become strings in one shared list in the order they fire. A shown ad closes by itself
 * after its seconds, unless a presenter is set; then it stays open until the control handed to the
 * presenter closes it.
 */
#include "platform/ads/local_app_open_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"

namespace ads {
namespace {

class AppOpenNetworkTest : public ::testing::Test {
 protected:
  // Loads one ad and records its events.
  std::shared_ptr<AppOpenAd> Load() {
    std::shared_ptr<AppOpenAd> ad;
    network->LoadAppOpenAd("ca-app-pub-0000000000000000/0000000000", ScreenOrientation::kPortrait, {},
                           [&](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> e) {
                             ad = std::move(loaded);
                             error = e;
                           });
    app.Step();
    // A failed load leaves `ad` null; the reason is in `error`.
    if (!ad) return ad;
    // Kept in the fixture, as the events come after this function has returned.
    kept.push_back(ad->onAdFullScreenContentOpened().Subscribe([this](const engine::Unit&) { events.push_back("opened"); }));
    kept.push_back(ad->onAdImpressionRecorded().Subscribe([this](const engine::Unit&) { events.push_back("impression"); }));
    kept.push_back(ad->onAdPaid().Subscribe([this](const AdValue& v) {
      // Micros are millionths, so "paid 3500 USD" stands for 0.0035 dollars.
      events.push_back("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode);
    }));
    kept.push_back(ad->onAdFullScreenContentClosed().Subscribe([this](const engine::Unit&) { events.push_back("closed"); }));
    kept.push_back(ad->onAdFullScreenContentFailed().Subscribe([this](const AdError& e) {
      events.push_back("failed " + std::to_string(e.code));
    }));
    return ad;
  }

  // Members are built in the order they are declared: the app must come before the device and
  // network that use its engine.
  engine::HeadlessApp app;
  device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
  LocalAppOpenNetwork* network = &LocalAppOpenNetwork::InstallOn(app.engine());
  std::optional<AdError> error;
  std::vector<std::string> events;
  std::vector<engine::Subscription> kept;
};

TEST_F(AppOpenNetworkTest, AnAdShowsOnceWithItsImpressionAndClosesWhenWatched) {
  bool ready = false;
  network->Initialize([&] { ready = true; });
  EXPECT_FALSE(ready);
  app.Step();
  EXPECT_TRUE(ready);
  std::shared_ptr<AppOpenAd> ad = Load();
  ASSERT_TRUE(ad);
  EXPECT_EQ(network->lastAdUnitId(), "ca-app-pub-0000000000000000/0000000000");
  EXPECT_TRUE(ad->CanShowAd());
  ad->Show();
  // Showing spends the ad at once, before the step that the screen check waits for.
  EXPECT_FALSE(ad->CanShowAd());
  app.Step();
  EXPECT_TRUE(network->screen());
  app.Advance(LocalAppOpenNetwork::kDefaultAdSeconds + 0.05);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid 3500 USD", "closed"}));
  ad->Show();  // a second show of the same ad fails
  app.Step();
  EXPECT_EQ(events.back(), "failed " + std::to_string(ad_error::kNotReady));
  // The refused second show is not counted.
  EXPECT_EQ(network->shows(), 1);
}

TEST_F(AppOpenNetworkTest, LoadsFailOfflineWithoutFillOrScripted) {
  struct Case {
    const char* name;
    void (*arrange)(LocalAppOpenNetwork&, device::LocalDevice&);
    int code;
  };
  const Case cases[] = {
      {"device offline", [](LocalAppOpenNetwork&, device::LocalDevice& d) { d.SetOnline(false); }, ad_error::kNetwork},
      {"no fill", [](LocalAppOpenNetwork& n, device::LocalDevice&) { n.SetFill(false); }, ad_error::kNoFill},
      {"scripted", [](LocalAppOpenNetwork& n, device::LocalDevice&) { n.knobs().FailNextCall({7, "broken"}); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new network drops the previous case's fill setting and scripted failure. The device is
    // shared by the cases, so it is put back online by hand.
    network = &LocalAppOpenNetwork::InstallOn(app.engine());
    device.SetOnline(true);
    c.arrange(*network, device);
    EXPECT_FALSE(Load());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.code);
  }
}

TEST_F(AppOpenNetworkTest, AStaleOrDestroyedAdCannotBeShown) {
  std::shared_ptr<AppOpenAd> stale = Load();
  std::shared_ptr<AppOpenAd> destroyed = Load();
  network->MakeLoadedAdsStale();
  destroyed->Destroy();
  EXPECT_FALSE(stale->CanShowAd());
  EXPECT_FALSE(destroyed->CanShowAd());
  // Only the explicit Destroy is counted; going stale is not.
  EXPECT_EQ(network->destroyed(), 1);
  EXPECT_TRUE(Load()->CanShowAd());  // a new load is fresh
}

TEST_F(AppOpenNetworkTest, APresenterDecidesWhenTheAdCloses) {
  std::vector<AdScreen> shown;
  AdScreenControl control;
  network->SetPresenter([&](const AdScreen& screen, AdScreenControl c) {
    shown.push_back(screen);
    // Copied out, so that the test can close the ad after the callback has returned.
    control = c;
  });
  network->SetAdSeconds(5);
  std::shared_ptr<AppOpenAd> ad = Load();
  ad->Show();
  // Twice the ad's five seconds, to show that time alone no longer closes it.
  app.Advance(10);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, AdScreenKind::kAppOpen);
  EXPECT_EQ(shown[0].seconds, 5);
  EXPECT_NE(events.back(), "closed");
  control.Close();
  // A repeated close adds no second event.
  control.Close();
  EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 1);
}

}  // namespace
}  // namespace ads
