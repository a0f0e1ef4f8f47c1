#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/local_ad_quality.h"
#include "platform/ads/local_app_open_network.h"
#include "platform/ads/local_mediation.h"
#include "platform/attribution/local_attribution.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/remote/local_remote_platform.h"
#include "platform/social/local_social_network.h"
#include "services/ads_analytics/admob_ads.h"
#include "services/ads_analytics/ads_controller.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "shell/profile/use_profile.h"
#include "support/ads_stand_in.h"
#include "support/log_capture.h"

namespace ads_analytics::testing {

// The ads facade on an object of its own, over the local stand-ins of every
// service it reaches, which tests read and script.
class AdsFixture : public ::testing::Test {
 protected:
  AdsFixture() {
    app.engine().scenes().Register("Empty", [](engine::Engine&) {});
    app.Boot("Empty");
    ads = app.engine().CreateObject("Ads")->AddComponent<AdmobAds>();
    // App-open ads have their own tests; here they would only take turns.
    appOpen.SetFill(false);
  }

  // The facade started, every answer of its start in.
  void Start() { test_support::StartAds(app, *ads); }
  // Until the mediation has nothing more to answer (at most `seconds`).
  void Settle(double seconds = 2) {
    for (int frame = 0; frame < seconds * engine::HeadlessApp::kStepsPerSecond && mediation.pendingAnswers() > 0;
         ++frame) {
      app.Step();
    }
  }
  // A shown ad watched to its end.
  void Watch() { app.Advance(test_support::kAdSeconds + 0.05); }

  shell::UseProfile profile() { return shell::UseProfile(app.engine().prefs()); }
  AdsController& wrapper() { return ads->Wrapper(); }

  // Names of the events analytics took, in order.
  std::vector<std::string> AnalyticsEvents() const {
    std::vector<std::string> names;
    for (const remote::AnalyticsRecord& r : remote.localAnalytics().records()) {
      if (r.kind == remote::AnalyticsRecord::Kind::kEvent) names.push_back(r.name);
    }
    return names;
  }
  int AnalyticsCount(std::string_view name) const {
    const std::vector<std::string> names = AnalyticsEvents();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  int AttributionCount(std::string_view name) const { return static_cast<int>(attribution.Events(name).size()); }
  // The data-warehouse ad messages waiting to be sent.
  std::vector<std::string> AdMessages() {
    std::vector<std::string> data;
    for (const publisher_sdk::DataWrapper& w : publisher_sdk::VantrelSdk::Of(app.engine()).dwhLog().WaitingQueue()) {
      if (w.Kind == "DwhAdsLog") data.push_back(w.Data);
    }
    return data;
  }

  test_support::LogCapture log;
  engine::HeadlessApp app;
  device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
  remote::LocalRemotePlatform& remote = remote::LocalRemotePlatform::InstallOn(app.engine());
  ads::LocalMediation& mediation = ads::LocalMediation::InstallOn(app.engine());
  ads::LocalAppOpenNetwork& appOpen = ads::LocalAppOpenNetwork::InstallOn(app.engine());
  ads::LocalAdQuality& quality = ads::LocalAdQuality::InstallOn(app.engine());
  attribution::LocalAttribution& attribution = attribution::LocalAttribution::InstallOn(app.engine());
  social::LocalSocialNetwork& social = social::LocalSocialNetwork::InstallOn(app.engine());
  AdmobAds* ads = nullptr;
};

}  // namespace ads_analytics::testing
