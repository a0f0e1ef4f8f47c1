/*
 * Drives the local ad service on a headless engine and checks what it reports to listeners. The
 * fixture installs a device and a service on one engine, subscribes before anything starts, and
 * stores incoming events in a shared list that the cases compare as a sequence of kinds. Answers
 * to starts, loads and shows arrive when the app is stepped, so a case makes a call, steps, then
 * reads the list. Cases past the start phase go through Started(), which empties the list first.
 * Cases that loop over variants install a new service and must subscribe again, since the old
 * subscription belongs to the service before it.
 */
#include "platform/ads/local_mediation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "support/log_capture.h"

namespace ads {
namespace {

using Kind = MediationEventKind;

// Public, so the cases' set-up lambdas can reach the fixture.
class MediationTest : public ::testing::Test {
 public:
  // Subscribes before any Init, so events raised by the start itself are caught too. The
  // subscription lives as long as the listening member holds it.
  MediationTest() {
    listening = mediation->events().Subscribe([this](const MediationEvent& e) { seen.push_back(e); });
  }
  // The callback counts instead of setting a flag, so a start reported twice or not at all can be
  // told from one reported once.
  void Init(std::string key = "a1b2c3d4e") {
    mediation->Init(std::move(key), {AdUnit::kBanner, AdUnit::kInterstitial, AdUnit::kRewardedVideo},
                    [this] { ++initialized; });
  }
  // Waits until no answer is pending, not just for the start: the service loads a rewarded video
  // by itself, and its event would otherwise land in the list after the clear. ASSERT_TRUE needs a
  // void function and on failure leaves only this helper, not the calling test.
  void Started() {
    Init();
    ASSERT_TRUE(app.StepUntil([&] { return mediation->isInitialized() && mediation->pendingAnswers() == 0; }, 1));
    seen.clear();
  }
  std::vector<Kind> Kinds() const {
    std::vector<Kind> kinds;
    for (const MediationEvent& e : seen) kinds.push_back(e.kind);
    return kinds;
  }
  // Searches from the newest event back and gives null when there is none of that kind. The
  // pointer goes into seen, so it holds only until the list grows or is cleared.
  const MediationEvent* Last(Kind kind) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (it->kind == kind) return &*it;
    }
    return nullptr;
  }

  // Declared first because the device and the service are installed on its engine. Members are
  // destroyed in reverse order, so the subscription goes before the app.
  engine::HeadlessApp app;
  device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
  LocalMediation* mediation = &LocalMediation::InstallOn(app.engine());
  engine::Subscription listening;
  std::vector<MediationEvent> seen;
  int initialized = 0;
};

// Settings made before Init must survive the start. The first step completes the start and the
// second brings the answer to the load that waited for it.
TEST_F(MediationTest, StartsLaterOnTheMainThreadWithWhatWasSetBefore) {
  EXPECT_EQ(&Mediation::Of(app.engine()), mediation);
  mediation->SetConsent(false);
  mediation->SetMetaData("is_child_directed", "false");
  mediation->ShouldTrackNetworkState(true);
  const auto main = std::this_thread::get_id();
  bool onMain = false;
  mediation->Init("a1b2c3d4e", {AdUnit::kBanner, AdUnit::kInterstitial, AdUnit::kRewardedVideo}, [&] {
    onMain = std::this_thread::get_id() == main;
    ++initialized;
  });
  // A load asked during the start waits for it.
  mediation->LoadInterstitial();
  EXPECT_FALSE(mediation->isInitialized());
  app.Step();
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(mediation->isInitialized());
  EXPECT_EQ(mediation->appKey(), "a1b2c3d4e");
  EXPECT_EQ(mediation->consent(), false);
  EXPECT_EQ(mediation->metaData().at("is_child_directed"), "false");
  app.Step();
  EXPECT_TRUE(mediation->IsInterstitialReady());
  EXPECT_TRUE(mediation->IsRewardedVideoAvailable());  // kept loaded by the service itself
  // Takes the first five recorded calls, so whatever is recorded after them does not matter. The
  // load stands right behind Init although it was asked before the start was done.
  const std::vector<std::string> first(mediation->calls().begin(), mediation->calls().begin() + 5);
  EXPECT_EQ(first, (std::vector<std::string>{"SetConsent(false)", "SetMetaData(is_child_directed=false)",
                                             "ShouldTrackNetworkState(true)",
                                             "Init(banner,interstitial,rewarded_video)", "LoadInterstitial"}));
}

// Both repeats are counted as calls, giving three, but neither replaces the key nor runs its
// callback: the count of reports stays at one.
TEST_F(MediationTest, ASecondInitIsIgnored) {
  Init();
  Init("other");  // while the first is under way
  app.Step();
  Init("third");  // after it is done
  app.Step(3);
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(mediation->initCalls(), 3);
  EXPECT_EQ(mediation->appKey(), "a1b2c3d4e");
}

TEST_F(MediationTest, AFailedStartNeverReportsFailsWhatWaitedAndMayBeTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(MediationTest&)> arrange;
    // Restores working conditions before the second Init. It is empty for the scripted failure,
    // which the first start has already used up.
    std::function<void(MediationTest&)> undo;
  };
  const std::vector<Case> cases = {
      {"knob offline", [](MediationTest& t) { t.mediation->knobs().SetOffline(true); },
       [](MediationTest& t) { t.mediation->knobs().SetOffline(false); }},
      {"device offline", [](MediationTest& t) { t.device.SetOnline(false); },
       [](MediationTest& t) { t.device.SetOnline(true); }},
      {"failure", [](MediationTest& t) { t.mediation->knobs().FailNextCall({1, "scripted"}); },
       [](MediationTest&) {}},
  };
  test_support::LogCapture lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service per case, because the one from the case before has ended up initialized.
    // Events and the report count are reset with it.
    mediation = &LocalMediation::InstallOn(app.engine());
    listening = mediation->events().Subscribe([this](const MediationEvent& e) { seen.push_back(e); });
    seen.clear();
    initialized = 0;
    c.arrange(*this);
    Init();
    // Asked while the start is under way, so it has to wait; when the start fails, this load must
    // fail with it, as the only event.
    mediation->LoadBanner(BannerSize::kStandard, BannerPosition::kBottom);
    app.Step(5);
    EXPECT_EQ(initialized, 0);
    EXPECT_FALSE(mediation->isInitialized());
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::kBannerLoadFailed});
    c.undo(*this);
    Init();
    app.Step();
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(mediation->isInitialized());
  }
  // One warning for each of the three cases; the successful second starts add none. The capture is
  // made before the loop so that it spans them all.
  EXPECT_EQ(lines.Count("start failed", engine::Log::Level::kWarning), 3);
  EXPECT_FALSE(lines.Has("a1b2c3d4e"));  // the key stays out of the log
}

// Init is not called again here: the load alone sets off the second attempt, and the callback
// handed to the first Init is still the one that reports.
TEST_F(MediationTest, WithNetworkTrackingAStartThatFoundNoNetworkIsTriedAgainByTheNextLoad) {
  mediation->ShouldTrackNetworkState(true);
  device.SetOnline(false);
  Init();
  app.Step(2);
  ASSERT_FALSE(mediation->isInitialized());
  device.SetOnline(true);
  mediation->LoadInterstitial();
  app.Step(3);
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(mediation->IsInterstitialReady());
}

TEST_F(MediationTest, LoadsFillUnlessOfflineFailingOrWithoutFill) {
  struct Case {
    const char* name;
    std::function<void(MediationTest&)> arrange;
    int code;  // 0: filled
  };
  const std::vector<Case> cases = {
      {"filled", [](MediationTest&) {}, 0},
      {"no fill", [](MediationTest& t) {
         t.mediation->SetFill(AdUnit::kInterstitial, false);
         t.mediation->SetFill(AdUnit::kBanner, false);
       },
       ad_error::kNoFill},
      {"offline", [](MediationTest& t) { t.mediation->knobs().SetOffline(true); }, ad_error::kNetwork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mediation = &LocalMediation::InstallOn(app.engine());
    listening = mediation->events().Subscribe([this](const MediationEvent& e) { seen.push_back(e); });
    // Also empties the list, so the comparisons below see only the two loads, in the order they
    // were asked.
    Started();
    c.arrange(*this);
    mediation->LoadInterstitial();
    mediation->LoadBanner(BannerSize::kStandard, BannerPosition::kBottom);
    app.Step();
    EXPECT_EQ(mediation->IsInterstitialReady(), c.code == 0);
    EXPECT_EQ(mediation->bannerLoaded(), c.code == 0);
    if (c.code == 0) {
      EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kInterstitialReady, Kind::kBannerLoaded}));
    } else {
      ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::kInterstitialLoadFailed, Kind::kBannerLoadFailed}));
      EXPECT_EQ(seen[0].error->code, c.code);
      EXPECT_EQ(seen[1].error->code, c.code);
    }
  }
  // A scripted failure fails the next call only.
  seen.clear();
  // The last case of the loop left this service offline, which would hide the scripted code 42
  // behind a network error.
  mediation->knobs().SetOffline(false);
  mediation->knobs().FailNextCall({42, "scripted"});
  mediation->LoadInterstitial();
  app.Step();
  ASSERT_NE(Last(Kind::kInterstitialLoadFailed), nullptr);
  EXPECT_EQ(Last(Kind::kInterstitialLoadFailed)->error->code, 42);
  mediation->LoadInterstitial();
  app.Step();
  EXPECT_TRUE(mediation->IsInterstitialReady());
}

TEST_F(MediationTest, AnInterstitialShowsOncePaysOneImpressionAndClosesWhenWatched) {
  Started();
  mediation->LoadInterstitial();
  app.Step();
  seen.clear();
  mediation->ShowInterstitial("Video_NextLevel");
  EXPECT_FALSE(mediation->IsInterstitialReady());  // used up at once
  app.Step();
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kInterstitialOpened, Kind::kInterstitialShowSucceeded,
                                        Kind::kImpressionDataReady}));
  // Refers into the event list, so it is read before Advance below appends more events and may
  // move the stored ones.
  const ImpressionData& paid = *Last(Kind::kImpressionDataReady)->impression;
  EXPECT_EQ(paid.adUnit, "interstitial");
  EXPECT_DOUBLE_EQ(*paid.revenue, 0.006);
  EXPECT_EQ(Last(Kind::kInterstitialOpened)->placement, "Video_NextLevel");
  ASSERT_TRUE(mediation->screen());
  // The extra 0.05 s is three frames at 60 a second, so rounding in the summed frame times cannot
  // leave the ad just short of its end.
  app.Advance(LocalMediation::kDefaultAdSeconds + 0.05);
  EXPECT_EQ(seen.back().kind, Kind::kInterstitialClosed);
  EXPECT_FALSE(mediation->screen());
  // With none loaded the show fails.
  seen.clear();
  mediation->ShowInterstitial("Video_Replay");
  app.Step();
  ASSERT_EQ(Kinds(), std::vector<Kind>{Kind::kInterstitialShowFailed});
  EXPECT_EQ(seen[0].error->code, ad_error::kNotReady);
}

// An early close costs only the reward: the impression is still paid, and the next video still
// becomes available.
TEST_F(MediationTest, ARewardedVideoRewardsWhenWatchedToTheEndAndNotWhenClosedEarly) {
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early ? "closed early" : "watched");
    Started();
    ASSERT_TRUE(mediation->IsRewardedVideoAvailable());
    mediation->ShowRewardedVideo("Video_Return");
    app.Step();
    ASSERT_TRUE(mediation->screen());
    if (early) mediation->screen()->Close();
    app.Advance(LocalMediation::kDefaultAdSeconds + 0.05);
    std::vector<Kind> expected{Kind::kRewardedOpened, Kind::kImpressionDataReady, Kind::kRewardedRewarded,
                               Kind::kRewardedClosed, Kind::kRewardedAvailable};
    // Removes index 2, the reward, which leaves opened, impression, closed, available.
    if (early) expected.erase(expected.begin() + 2);
    EXPECT_EQ(Kinds(), expected);
    EXPECT_TRUE(mediation->IsRewardedVideoAvailable());  // the next one is loaded by itself
    mediation = &LocalMediation::InstallOn(app.engine());
    listening = mediation->events().Subscribe([this](const MediationEvent& e) { seen.push_back(e); });
  }
}

// Turning fill off takes effect at once and raises no event, so the failed show is the only entry.
// Turning it on needs no load call, just a step.
TEST_F(MediationTest, FillOffDropsTheLoadedRewardedVideoAndOnLoadsOneAgain) {
  Started();
  mediation->SetFill(AdUnit::kRewardedVideo, false);
  EXPECT_FALSE(mediation->IsRewardedVideoAvailable());
  mediation->ShowRewardedVideo("Video_Skip");
  app.Step();
  EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::kRewardedShowFailed});
  mediation->SetFill(AdUnit::kRewardedVideo, true);
  app.Step();
  EXPECT_TRUE(mediation->IsRewardedVideoAvailable());
}

// Asking to display before a load is remembered: the banner appears when the load is answered,
// without a second DisplayBanner.
TEST_F(MediationTest, ALoadedBannerShowsWhileDisplayedAndPaysOnce) {
  std::vector<bool> strip;
  mediation->SetBannerPresenter([&](bool visible) { strip.push_back(visible); });
  Started();
  mediation->DisplayBanner();
  EXPECT_FALSE(mediation->bannerVisible());  // nothing loaded yet
  mediation->LoadBanner(BannerSize::kStandard, BannerPosition::kBottom);
  app.Step(2);
  EXPECT_TRUE(mediation->bannerVisible());
  // Hiding and showing the same loaded banner must bring neither a new load nor a second payment;
  // the two steps give such an event time to appear.
  mediation->HideBanner();
  mediation->DisplayBanner();
  app.Step(2);
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::kBannerLoaded, Kind::kImpressionDataReady}));
  // The first false precedes the load, the first true comes with it, and the last pair is the hide
  // and the display.
  EXPECT_EQ(strip, (std::vector<bool>{false, true, false, true}));
}

// Emit needs neither a start nor a step: the event is in the list as soon as the call returns,
// with its impression still unset.
TEST_F(MediationTest, EmittedEventsReachListenersAsTheyAre) {
  MediationEvent event;
  event.kind = Kind::kImpressionDataReady;  // a missing record
  mediation->Emit(event);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].impression);
  EXPECT_EQ(MediationEventName(Kind::kBannerLeftApplication), "BannerLeftApplication");
}

// A latency of 1 second is 60 frames of 1/60 s: after 59 frames about 0.983 s have passed and
// nothing is reported, and the 60th completes it.
TEST_F(MediationTest, LatencyIsCountedInRealTime) {
  mediation->knobs().SetLatency(1);
  Init();
  app.Step(59);
  EXPECT_EQ(initialized, 0);
  app.Step();
  EXPECT_EQ(initialized, 1);
}

}  // namespace
}  // namespace ads
