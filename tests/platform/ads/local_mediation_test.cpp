#include "platform/ads/local_mediation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/headless_app.h"
#include "support/log_capture.h"

namespace ads {
namespace {

// Public, so the cases' set-up lambdas can reach the fixture.
class MediationTest : public ::testing::Test {
 public:
  void Init(std::string key = "a1b2c3d4e", bool consent = true) {
    mediation->Init(std::move(key), consent, [this] { ++initialized; });
  }

  engine::HeadlessApp app;
  device::LocalDevice& device = device::LocalDevice::InstallOn(app.engine());
  LocalMediation* mediation = &LocalMediation::InstallOn(app.engine());
  int initialized = 0;
};

TEST_F(MediationTest, StartsLaterOnTheMainThreadWithTheKeyAndConsentGiven) {
  EXPECT_EQ(&Mediation::Of(app.engine()), mediation);
  const auto main = std::this_thread::get_id();
  bool onMain = false;
  mediation->Init("a1b2c3d4e", false, [&] {
    onMain = std::this_thread::get_id() == main;
    ++initialized;
  });
  EXPECT_FALSE(mediation->isInitialized());
  EXPECT_EQ(initialized, 0);
  app.Step();
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(mediation->isInitialized());
  EXPECT_EQ(mediation->appKey(), "a1b2c3d4e");
  EXPECT_EQ(mediation->consent(), false);
}

TEST_F(MediationTest, ASecondInitIsIgnored) {
  Init();
  Init("other", false);  // while the first is under way
  app.Step();
  Init("third", false);  // after it is done
  app.Step(3);
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(mediation->initCalls(), 3);
  EXPECT_EQ(mediation->appKey(), "a1b2c3d4e");
  EXPECT_EQ(mediation->consent(), true);
}

TEST_F(MediationTest, AFailedStartNeverReportsAndMayBeTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(MediationTest&)> arrange;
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
    mediation = &LocalMediation::InstallOn(app.engine());
    initialized = 0;
    c.arrange(*this);
    Init();
    app.Step(5);
    EXPECT_EQ(initialized, 0);
    EXPECT_FALSE(mediation->isInitialized());
    c.undo(*this);
    Init();
    app.Step();
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(mediation->isInitialized());
  }
  EXPECT_EQ(lines.Count("start failed", engine::Log::Level::kWarning), 3);
  EXPECT_FALSE(lines.Has("a1b2c3d4e"));  // the key stays out of the log
}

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
