/*
 * Drives the consent flow from question to answer: Ask passes a callback to NorloUMP, FetchEnds
 * publishes the remote switch that lets the platform be asked or not, and stepping frames delivers
 * the result. The parameterised suites cover what the platform may reply and what is answered when
 * it is never asked. The tests share the fixture's counters, so a callback that runs twice shows
 * up as a wrong count. Expected waits are counted in frames, 180 of them making the three-second
 * limit.
 */
#include "services/ads_analytics/norlo_ump.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/consent/local_consent_information.h"
#include "platform/device/device.h"
#include "platform/device/support/stand_in_fixtures.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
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
  // Counts the calls as well as keeping the last value, since a second callback with the same
  // value would otherwise go unseen.
  void Ask() {
    NorloUMP::ShowConsentForm([this](bool value) {
      ++answers;
      answer = value;
      answeredAt = app.engine().time().time();
    });
  }
  // The switch, its key and fetchDone change inside one Update, so the waiting request finds the
  // value already there when it sees the fetch as done.
  void FetchEnds(bool cmpOn) {
    shell::RemoteConfigController::Values(app.engine())->Update([&](shell::RemoteValues& v) {
      auto config = std::make_shared<remote::ConfigSnapshot>();
      config->values["on_off_cmp_config"] = cmpOn ? "true" : "false";
      v.config = config;
      v.keys = {"on_off_cmp_config"};
      v.fetchDone = true;
    });
  }

  // Declared before the app, so it is built first and destroyed last and can take lines from the
  // boot and the shutdown.
  LogLines log;
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  consent::LocalConsentInformation* consent = nullptr;
  int answers = 0;
  // Empty until a callback runs; comparing an empty optional with a bool fails, so a missing
  // answer cannot pass for a refusal.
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

// The script is set before asking. The question then waits for the fetch to end with the switch
// on, and ten frames are enough for the platform's reply and the form.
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
  // Stops the test here if no request was made, because the next line dereferences it.
  ASSERT_TRUE(consent->lastRequest());
  EXPECT_FALSE(consent->lastRequest()->tagForUnderAgeOfConsent);
}

// Each script changes one thing from the default, which shows a form and accepts it. Consent that
// is not required counts as yes without a form, while an update or load error counts as no, also
// with no form shown.
INSTANTIATE_TEST_SUITE_P(
    Platform, ConsentRequestTest,
    ::testing::Values(
        PlatformCase{"form_accepted", [](consent::ConsentScript&) {}, true, "", 1},
        PlatformCase{"form_refused", [](consent::ConsentScript& s) { s.accept = false; }, false, "", 1},
        PlatformCase{"not_required",
                     [](consent::ConsentScript& s) { s.statusWhenUndecided = consent::ConsentStatus::kNotRequired; },
                     true, "VantrelUMP > OnConsentInfoUpdated === ConsentStatus: NotRequired", 0},
        PlatformCase{"update_error",
                     [](consent::ConsentScript& s) { s.updateError = consent::FormError{2, "no server"}; }, false,
                     "VantrelUMP > OnConsentInfoUpdated === Error: no server", 0},
        PlatformCase{"load_error", [](consent::ConsentScript& s) { s.loadError = consent::FormError{1, "broken"}; },
                     false, "VantrelUMP > OnConsentInfoUpdated === ConsentForm load error: broken", 0}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.name); });

// Without asking, the answer is what the platform kept of an earlier choice,
// and no when it knows none.
struct UnaskedCase {
  const char* name;
  std::optional<bool> earlierChoice;
  bool answer;
};

class UnaskedTest : public NorloUMPTest, public ::testing::WithParamInterface<UnaskedCase> {
 protected:
  void SetUp() override {
    // An earlier choice is made through a full round of asking, not written into storage directly.
    // Its callback discards the value, so the fixture's answers still stands at 0 when the test
    // body begins.
    if (const auto choice = GetParam().earlierChoice) {
      consent->script().accept = *choice;
      NorloUMP::ShowConsentForm([](bool) {});
      FetchEnds(true);
      app.Step(10);
      ASSERT_EQ(consent->storedChoice(), choice);
      // Reopens the fetch; otherwise the test's own question would find it finished already and
      // never wait.
      shell::RemoteConfigController::Values(app.engine())->Update([](shell::RemoteValues& v) { v.fetchDone = false; });
    }
  }
  // Tests compare this with a count taken at their start, because the rounds with an earlier
  // choice have already made a request in SetUp.
  int Requests() const { return consent->updates(); }
};

// The answer arrives inside Ask, before any frame is stepped. The 200 frames after it run past the
// 180 of the time-out, so a timer left running would show as a second answer.
TEST_P(UnaskedTest, OfflineTheAnswerComesAtOnce) {
  const int requests = Requests();
  device->SetOnline(false);
  Ask();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, GetParam().answer);
  app.Step(200);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Requests(), requests);
}

TEST_P(UnaskedTest, SwitchedOffRemotelyTheAnswerComesWhenTheFetchEnds) {
  const int requests = Requests();
  Ask();
  app.Step(30);
  EXPECT_EQ(answers, 0);
  // After half a second of silence the fetch ends with the switch off: the kept choice is returned
  // and the request count stays put.
  FetchEnds(false);
  app.Step(2);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, GetParam().answer);
  app.Step(240);  // the time-out was stopped
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Requests(), requests);
}

TEST_P(UnaskedTest, NoFetchWithinThreeSecondsAnswersThenAndALateFetchAsksNothing) {
  const int requests = Requests();
  Ask();
  // 179 frames fall one short of three seconds, so nothing may have come yet; two more make 181
  // and cross the limit.
  app.Step(179);
  EXPECT_EQ(answers, 0);
  app.Step(2);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(answer, GetParam().answer);
  // The late fetch even switches consent on, yet the question is already settled, so neither a
  // second answer nor a request follows.
  FetchEnds(true);
  app.Step(30);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Requests(), requests);
}

INSTANTIATE_TEST_SUITE_P(Choices, UnaskedTest,
                         ::testing::Values(UnaskedCase{"nothing_known", std::nullopt, false},
                                           UnaskedCase{"accepted_before", true, true},
                                           UnaskedCase{"refused_before", false, false}),
                         [](const ::testing::TestParamInfo<UnaskedCase>& info) { return std::string(info.param.name); });

TEST_F(NorloUMPTest, ThePrivacyOptionsAreRequiredWhereConsentAppliesAndTheirErrorIsReported) {
  EXPECT_FALSE(NorloUMP::RequirePrivacyOptionsForm());  // nothing asked yet
  Ask();
  FetchEnds(true);
  app.Step(10);
  EXPECT_TRUE(NorloUMP::RequirePrivacyOptionsForm());
  int errors = 0;
  consent->script().showError = consent::FormError{1, "broken form"};
  // The callback runs for an error only: the scripted failure raises the count to 1, and the
  // second, successful showing leaves it there.
  NorloUMP::ShowPrivacyOptionsForm([&] { ++errors; });
  app.Step(2);
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.Mentions("VantrelUMP > ShowPrivacyOptionsForm === Error: broken form"));
  consent->script().showError.reset();
  NorloUMP::ShowPrivacyOptionsForm([&] { ++errors; });
  app.Step(2);
  EXPECT_EQ(errors, 1);
}

TEST_F(NorloUMPTest, StoredChoiceIsStoredAsOneAndRead) {
  EXPECT_FALSE(NorloUMP::IsChooseCMP());
  NorloUMP::SetIsChooseCMP(true);
  // Reads the preference with a default of 0, so a missing key cannot be mistaken for the stored
  // 1.
  EXPECT_EQ(app.engine().prefs().GetInt("is_choose_cmp", 0), 1);
  EXPECT_TRUE(NorloUMP::IsChooseCMP());
}

}  // namespace
}  // namespace ads_analytics
