/*
 * Runs one script over four starts of LocalAdQuality: a good one, one without a key, one offline
 * and one told to fail. Each case arranges its conditions first, initializes, checks that no
 * success is reported during the call, then steps once and reads the recorder, which must hold
 * either one success or the expected error.
 */
#include "platform/ads/local_ad_quality.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"

namespace ads {
namespace {

struct Recorder : AdQualityInitCallback {
  void OnAdQualitySdkInitSuccess() override { ++successes; }
  void OnAdQualitySdkInitFailed(AdQualityInitError e, std::string_view message) override {
    error = e;
    // Copied, since a string_view does not own its text.
    text = std::string(message);
  }
  int successes = 0;
  std::optional<AdQualityInitError> error;
  std::string text;
};

TEST(LocalAdQualityTest, StartAnswersLaterOnceAndKeepsTheRevenueItIsTold) {
  struct Case {
    const char* name;
    std::string key;
    // A plain function pointer: the lambdas capture nothing and get both objects as arguments.
    void (*arrange)(LocalAdQuality&, device::LocalDevice&);
    std::optional<AdQualityInitError> error;
  };
  const Case cases[] = {
      {"started", "a1b2c3d4e", [](LocalAdQuality&, device::LocalDevice&) {}, std::nullopt},
      {"no key", "", [](LocalAdQuality&, device::LocalDevice&) {}, AdQualityInitError::kIllegalAppKey},
      {"offline", "a1b2c3d4e", [](LocalAdQuality&, device::LocalDevice& d) { d.SetOnline(false); },
       AdQualityInitError::kConnectionFailed},
      {"scripted", "a1b2c3d4e", [](LocalAdQuality& q, device::LocalDevice&) { q.knobs().FailNextCall({1, "down"}); },
       AdQualityInitError::kConnectionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case, so an offline device or a scripted failure does not reach the next
    // one.
    engine::HeadlessApp app;
    device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
    LocalAdQuality& quality = LocalAdQuality::InstallOn(app.engine());
    c.arrange(quality, device);
    auto recorder = std::make_shared<Recorder>();
    quality.Initialize(c.key, {AdQualityLogLevel::kInfo}, recorder);
    EXPECT_EQ(recorder->successes, 0);
    app.Step();
    EXPECT_EQ(recorder->successes, c.error ? 0 : 1);
    EXPECT_EQ(recorder->error, c.error);
    EXPECT_EQ(quality.initialized(), !c.error);
    // Kept whether the start succeeded or failed, so the size is 1 in all four cases.
    quality.SendCustomMediationRevenue({AdQualityMediationNetwork::kSelfMediated, AdQualityAdType::kBanner, 0.25});
    ASSERT_EQ(quality.revenues().size(), 1u);
    EXPECT_EQ(quality.revenues()[0].revenue, 0.25);
  }
}

}  // namespace
}  // namespace ads
