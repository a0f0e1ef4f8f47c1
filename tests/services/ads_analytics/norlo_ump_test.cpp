#include "services/ads_analytics/norlo_ump.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/consent/local_consent_information.h"
#include "platform/device/device.h"
#include "platform/device/support/stand_in_fixtures.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_manager.h"
#include "shell/startup/game_controller.h"
#include "shell/remote_config/remote_config_controller.h"

namespace ads_analytics {
namespace {

using device::testing::LogLines;

// A scene with an application root (and no other service), online.
class NorloUMPTest : public ::testing::Test {
 protected:
  NorloUMPTest() : app(Options()) {
    device = &device::LocalDevice::InstallOn(app.engine());
    consent = &consent::LocalConsentInformation::InstallOn(app.engine());
    app.engine().scenes().Register("Root", [](engine::Engine& e) {
      e.CreateObject("GameController")->AddComponent<shell::GameController>();
    });
    app.Boot("Root");
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  void Ask() {
    NorloUMP::ShowConsentForm([this](bool value) {
      ++answers;
      answer = value;
      answeredAt = app.engine().time().time();
    });
  }
  void FetchEnds(bool cmpOn) {
    shell::RemoteConfigController::Values(app.engine())->Update([&](shell::RemoteValues& v) {
      auto config = std::make_shared<remote::ConfigSnapshot>();
      config->values["on_off_cmp_config"] = cmpOn ? "true" : "false";
      v.config = config;
      v.keys = {"on_off_cmp_config"};
      v.fetchDone = true;
    });
  }

  LogLines log;
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  consent::LocalConsentInformation* consent = nullptr;
  int answers = 0;
  std::optional<bool> answer;
  double answeredAt = -1;
};

struct PlatformCase {
  const char* name;
  void (*script)(consent::ConsentScript&);
  bool answer;
  const char* line;
  int formsShown;
};

class ConsentRequestTest : public NorloUMPTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(ConsentRequestTest, PlatformAnswerBecomesTheDecision) {
  const PlatformCase& c = GetParam();
  c.script(consent->script());
  Ask();
  FetchEnds(true);
  app.Step(10);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, c.answer);
  EXPECT_TRUE(log.Mentions(c.line)) << c.line;
  EXPECT_EQ(consent->formsShown(), c.formsShown);
  ASSERT_TRUE(consent->lastRequest());
  EXPECT_FALSE(consent->lastRequest()->tagForUnderAgeOfConsent);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ConsentRequestTest,
    ::testing::Values(
        PlatformCase{"form_accepted", [](consent::ConsentScript&) {}, true, "", 1},
        PlatformCase{"form_refused_still_yes", [](consent::ConsentScript& s) { s.accept = false; }, true, "", 1},
        PlatformCase{"not_required",
                     [](consent::ConsentScript& s) { s.statusWhenUndecided = consent::ConsentStatus::kNotRequired; },
                     true, "VantrelUMP > OnConsentInfoUpdated === ConsentStatus: NotRequired", 0},
        PlatformCase{"update_error",
                     [](consent::ConsentScript& s) { s.updateError = consent::FormError{2, "no server"}; }, false,
                     "VantrelUMP > OnConsentInfoUpdated === Error: no server", 0},
        PlatformCase{"load_error", [](consent::ConsentScript& s) { s.loadError = consent::FormError{1, "broken"}; },
                     false, "VantrelUMP > OnConsentInfoUpdated === ConsentForm load error: broken", 0}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

TEST_F(NorloUMPTest, OfflineAnswersYesAtOnceWithoutAsking) {
  device->SetOnline(false);
  Ask();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, true);
  app.Step(200);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(consent->lastRequest());
}

TEST_F(NorloUMPTest, SwitchedOffRemotelyAnswersYesWhenTheFetchEnds) {
  Ask();
  app.Step(30);
  EXPECT_EQ(answers, 0);
  FetchEnds(false);
  app.Step(2);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, true);
  app.Step(240);  // the time-out was stopped
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(consent->lastRequest());
}

TEST_F(NorloUMPTest, NoFetchWithinThreeSecondsAnswersYesAndALateFetchAsksNothing) {
  Ask();
  app.Step(179);
  EXPECT_EQ(answers, 0);
  app.Step(2);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, true);
  FetchEnds(true);
  app.Step(30);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(consent->lastRequest());
}

TEST_F(NorloUMPTest, StoredChoiceIsStoredAsOneAndRead) {
  EXPECT_FALSE(NorloUMP::IsChooseCMP());
  NorloUMP::SetIsChooseCMP(true);
  EXPECT_EQ(app.engine().prefs().GetInt("is_choose_cmp", 0), 1);
  EXPECT_TRUE(NorloUMP::IsChooseCMP());
}

}  // namespace
}  // namespace ads_analytics
