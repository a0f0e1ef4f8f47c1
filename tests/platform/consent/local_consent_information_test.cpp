/*
 * Takes the local consent service through its sequence of update, load and show inside a headless
 * engine, and checks the status, the stored choice and the errors at each stage. The helpers of
 * the fixture only start a call and record its callback in a `Flow`; the answer comes when the app
 * is stepped, unless a presenter holds the form open. An update has to come before a load, and a
 * load has to deliver a form before it can be shown. The choice lives in a file in the run's
 * folder, so tests replace the run to see what a restart would find.
 */
#include "platform/consent/local_consent_information.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "support/child_process.h"
#include "support/denied_writes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace consent {
namespace {

using test_support::TempFolder;

// One run of the game: an engine, a device with the data folder, the service.
struct ConsentRun {
  // The folder must be set before the service is installed, because a new run knows the stored
  // choice right after construction, without any update.
  explicit ConsentRun(const std::filesystem::path& folder) : device(device::LocalDevice::InstallOn(app.engine())) {
    device.SetPersistentDataPath(folder);
    service = &LocalConsentInformation::InstallOn(app.engine());
  }
  // Declared first, because the device and the service are installed on its engine.
  engine::HeadlessApp app;
  device::LocalDevice& device;
  LocalConsentInformation* service = nullptr;
};

// What the callbacks of one consent request delivered.
struct Flow {
  // A count goes with each error: an empty error means success only if the count shows that the
  // callback ran.
  int updates = 0;
  std::optional<FormError> updateError;
  int loads = 0;
  std::shared_ptr<ConsentForm> form;
  std::optional<FormError> loadError;
  int dismissals = 0;
  std::optional<FormError> showError;
  bool offMainThread = false;
  bool requiredAfterUpdate = false;
};

class ConsentTest : public ::testing::Test {
 protected:
  // Looks the service up through `run` each time, so it stays right after a test replaces the run.
  // It must not be called while `run` is empty.
  LocalConsentInformation& service() { return *run->service; }

  // The callback holds `flow` by reference, so the flow must live until the answer has come.
  // Nothing is stepped here; the test decides how many frames pass.
  void Update(Flow& flow, RequestParameters parameters = {}) {
    const auto main = std::this_thread::get_id();
    service().Update(parameters, [&flow, main](std::optional<FormError> error) {
      ++flow.updates;
      flow.offMainThread |= std::this_thread::get_id() != main;
      flow.updateError = error;
    });
  }
  void Load(Flow& flow) {
    service().LoadForm([&flow](std::shared_ptr<ConsentForm> form, std::optional<FormError> error) {
      ++flow.loads;
      flow.form = std::move(form);
      flow.loadError = error;
    });
  }
  // Needs a loaded form: without one this would go through a null pointer, so callers check
  // `flow.form` first.
  void Show(Flow& flow) {
    flow.form->Show([&flow](std::optional<FormError> error) {
      ++flow.dismissals;
      flow.showError = error;
    });
  }
  // Update, load and show, stepping a frame after each call; stops at the
  // first error, like the game's consent step.
  void RunAll(Flow& flow) {
    Update(flow);
    run->app.Step();
    // Read after the step, because the call to update doesn't change the status until its answer
    // arrives.
    flow.requiredAfterUpdate = service().IsConsentFormRequired();
    // Keeps the later calls from running, so `loads` and `dismissals` stay 0 for a flow that ended
    // here.
    if (flow.updateError || !flow.requiredAfterUpdate) return;
    Load(flow);
    run->app.Step();
    if (!flow.form) return;
    Show(flow);
    run->app.Step();
  }

  // Declared before `run`, so the folder exists before the run is built and outlasts it.
  TempFolder folder{"consent"};
  std::optional<ConsentRun> run{std::in_place, folder.path()};
};

TEST_F(ConsentTest, AFirstRunUpdatesLoadsAndShowsTheFormThenStoresTheChoice) {
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kUnknown);
  Flow flow;
  Update(flow);
  EXPECT_EQ(flow.updates, 0);  // never inside the call
  run->app.Step();
  EXPECT_EQ(flow.updates, 1);
  EXPECT_FALSE(flow.updateError);
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kRequired);
  EXPECT_TRUE(service().IsConsentFormRequired());
  EXPECT_TRUE(service().IsConsentFormAvailable());
  ASSERT_TRUE(service().lastRequest().has_value());
  EXPECT_FALSE(service().lastRequest()->tagForUnderAgeOfConsent);

  Load(flow);
  run->app.Step();
  ASSERT_NE(flow.form, nullptr);
  Show(flow);
  // Showing follows the same rule as updating: the dismissal waits for a frame, even when the
  // script answers at once.
  EXPECT_EQ(flow.dismissals, 0);
  run->app.Step();
  EXPECT_EQ(flow.dismissals, 1);
  EXPECT_FALSE(flow.showError);
  EXPECT_FALSE(flow.offMainThread);
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kObtained);
  // The default script accepts, which is why the flow ends with a stored `true`.
  EXPECT_EQ(service().storedChoice(), true);
  EXPECT_EQ(service().formsShown(), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / LocalConsentInformation::kStateFile));
}

TEST_F(ConsentTest, ScriptedAnswersWalkEveryBranch) {
  const FormError broken{error_code::kInternal, "scripted"};
  struct Case {
    const char* name;
    std::function<void(ConsentScript&)> script;
    bool updateFails;
    bool required;
    bool loaded;
    bool showFails;
    ConsentStatus status;
    std::optional<bool> choice;
  };
  // After the script come the expected results: update fails, form required, form loaded, show
  // fails, then the final status and choice. In "no form" the form is required but not available,
  // so the load returns an error and the status stays `kRequired`.
  const std::vector<Case> cases = {
      {"accepts", [](ConsentScript&) {}, false, true, true, false, ConsentStatus::kObtained, true},
      {"declines", [](ConsentScript& s) { s.accept = false; }, false, true, true, false, ConsentStatus::kObtained,
       false},
      {"update error", [&](ConsentScript& s) { s.updateError = broken; }, true, false, false, false,
       ConsentStatus::kUnknown, std::nullopt},
      {"not required", [](ConsentScript& s) { s.statusWhenUndecided = ConsentStatus::kNotRequired; }, false, false,
       false, false, ConsentStatus::kNotRequired, std::nullopt},
      {"no form", [](ConsentScript& s) { s.formAvailable = false; }, false, true, false, false,
       ConsentStatus::kRequired, std::nullopt},
      {"load error", [&](ConsentScript& s) { s.loadError = broken; }, false, true, false, false,
       ConsentStatus::kRequired, std::nullopt},
      {"show error", [&](ConsentScript& s) { s.showError = broken; }, false, true, true, true,
       ConsentStatus::kRequired, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one run. Without the reset, the consent obtained by "accepts" would make the
    // form unnecessary in the cases after it.
    service().Reset();
    // The script is replaced as well, so a failure set up by one case doesn't leak into the next.
    service().script() = ConsentScript{};
    c.script(service().script());
    Flow flow;
    RunAll(flow);
    EXPECT_EQ(flow.updateError.has_value(), c.updateFails);
    EXPECT_EQ(flow.requiredAfterUpdate, c.required);
    EXPECT_EQ(flow.form != nullptr, c.loaded);
    // A load is expected only where `RunAll` got that far. Then it must deliver either a form or
    // an error, never both or neither.
    if (c.required && !c.updateFails) {
      EXPECT_EQ(flow.loads, 1);
      EXPECT_EQ(flow.loadError.has_value(), !c.loaded);
    }
    if (c.loaded) {
      EXPECT_EQ(flow.dismissals, 1);
      EXPECT_EQ(flow.showError.has_value(), c.showFails);
    }
    // Declining also ends in `kObtained`: the status says that the player answered, and the stored
    // choice says what. A form that failed to show leaves the question open, with no choice
    // stored.
    EXPECT_EQ(service().consentStatus(), c.status);
    EXPECT_EQ(service().storedChoice(), c.choice);
  }
}

TEST_F(ConsentTest, OfflineAndScriptedFailuresAreErrors) {
  Flow offline;
  run->device.SetOnline(false);
  Update(offline);
  run->app.Step();
  ASSERT_TRUE(offline.updateError.has_value());
  EXPECT_EQ(offline.updateError->code, error_code::kNetwork);
  run->device.SetOnline(true);

  // Affects a single call: the update after this one succeeds with nothing put back.
  service().knobs().FailNextCall({error_code::kTimeout, "slow"});
  Flow failed;
  Update(failed);
  run->app.Step();
  ASSERT_TRUE(failed.updateError.has_value());
  EXPECT_EQ(failed.updateError->code, error_code::kTimeout);
  EXPECT_EQ(failed.updateError->message, "slow");

  Flow flow;
  Update(flow);
  run->app.Step();
  EXPECT_FALSE(flow.updateError);
  // The connection goes after a good update, so the load has to check for itself instead of
  // relying on the earlier success.
  service().knobs().SetOffline(true);
  Load(flow);
  run->app.Step();
  ASSERT_TRUE(flow.loadError.has_value());
  EXPECT_EQ(flow.loadError->code, error_code::kNetwork);
}

TEST_F(ConsentTest, ALoadBeforeAnyUpdateIsRefused) {
  Flow flow;
  Load(flow);
  run->app.Step();
  ASSERT_TRUE(flow.loadError.has_value());
  // The update is what finds out whether there is a form, so loading first is a wrong order of
  // calls and not a network problem.
  EXPECT_EQ(flow.loadError->code, error_code::kInvalidOperation);
}

TEST_F(ConsentTest, BelowTheAgeOfConsentNoFormIsOffered) {
  Flow flow;
  // The tag outweighs the default script, which would otherwise make the form required.
  Update(flow, RequestParameters{true});
  run->app.Step();
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kNotRequired);
  EXPECT_FALSE(service().IsConsentFormAvailable());
  EXPECT_TRUE(service().lastRequest()->tagForUnderAgeOfConsent);
  // No form is needed here, yet that doesn't permit personalized ads.
  EXPECT_FALSE(service().CanShowPersonalizedAds());
}

TEST_F(ConsentTest, TheWindowsPresenterAnswersLaterAndOnlyItsFirstAnswerCounts) {
  std::function<void(bool)> answer;
  std::vector<LocalConsentInformation::FormKind> shown;
  // The presenter keeps the answer function instead of calling it, like a window that waits for
  // the player.
  service().SetFormPresenter([&](LocalConsentInformation::FormKind kind, std::function<void(bool)> a) {
    shown.push_back(kind);
    answer = std::move(a);
  });
  Flow flow;
  Update(flow);
  run->app.Step();
  Load(flow);
  run->app.Step();
  Show(flow);
  // Frames alone don't close the form, however many pass; the dismissal depends on the answer.
  run->app.Step(10);
  ASSERT_TRUE(answer);
  EXPECT_EQ(flow.dismissals, 0);  // the popup is still up
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kRequired);
  // With a presenter, the answer closes the form at once: the count below is 1 without another
  // step.
  answer(false);
  // If this second answer counted, the choice would turn to `true` and the dismissals to 2.
  answer(true);
  EXPECT_EQ(flow.dismissals, 1);
  EXPECT_EQ(service().storedChoice(), false);
  EXPECT_FALSE(service().CanShowPersonalizedAds());  // the player's own answer
  EXPECT_EQ(shown, std::vector<LocalConsentInformation::FormKind>{LocalConsentInformation::FormKind::kConsent});

  // A form shows once.
  Show(flow);
  run->app.Step();
  // The second show also runs its callback, hence 2; the error tells it apart from a real
  // dismissal.
  EXPECT_EQ(flow.dismissals, 2);
  ASSERT_TRUE(flow.showError.has_value());
  EXPECT_EQ(flow.showError->code, error_code::kInvalidOperation);
}

TEST_F(ConsentTest, AnAnswerAfterTheServiceIsGoneIsIgnored) {
  std::function<void(bool)> answer;
  service().SetFormPresenter([&](LocalConsentInformation::FormKind, std::function<void(bool)> a) { answer = std::move(a); });
  Flow flow;
  RunAll(flow);
  ASSERT_TRUE(answer);
  // Takes the service away while the form is up. The test must not use `service()` after this.
  ConsentInformation::Install(run->app.engine(), nullptr);
  // The answer function outlives the service, so it has to notice that the service is gone and do
  // nothing, not even report a dismissal.
  answer(true);
  EXPECT_EQ(flow.dismissals, 0);
}

TEST_F(ConsentTest, ThePrivacyOptionsFormChangesTheStoredChoiceAndNeedsTheNetwork) {
  EXPECT_EQ(service().privacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::kUnknown);
  Flow first;
  RunAll(first);
  ASSERT_EQ(service().storedChoice(), true);
  EXPECT_TRUE(service().CanShowPersonalizedAds());
  EXPECT_EQ(service().privacyOptionsRequirementStatus(), PrivacyOptionsRequirementStatus::kRequired);

  // Keeps an entry per callback, empty for success, so the size shows how many came and the
  // entries how each ended.
  std::vector<std::optional<FormError>> answers;
  auto done = [&answers](std::optional<FormError> error) { answers.push_back(error); };
  run->device.SetOnline(false);
  service().ShowPrivacyOptionsForm(done);
  run->app.Step();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0].has_value());
  EXPECT_EQ(answers[0]->code, error_code::kNetwork);
  // The refused request leaves the earlier choice as it was.
  EXPECT_EQ(service().storedChoice(), true);

  run->device.SetOnline(true);
  service().script().accept = false;
  service().ShowPrivacyOptionsForm(done);
  EXPECT_EQ(answers.size(), 1u);  // never inside the call
  run->app.Step();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].has_value());
  EXPECT_EQ(service().storedChoice(), false);
  EXPECT_FALSE(service().CanShowPersonalizedAds());
  // Counts the requests made, including the one that failed offline.
  EXPECT_EQ(service().privacyOptionsRequests(), 2);
}

TEST_F(ConsentTest, ALaterRunFindsTheConsentObtainedAndResetForgetsIt) {
  Flow flow;
  RunAll(flow);
  ASSERT_EQ(service().consentStatus(), ConsentStatus::kObtained);
  run.reset();

  run.emplace(folder.path());
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kObtained);
  EXPECT_EQ(service().storedChoice(), true);
  Flow second;
  Update(second);
  run->app.Step();
  // An update in the new run keeps the stored consent, so the player isn't asked again.
  EXPECT_FALSE(service().IsConsentFormRequired());
  // The forms shown are counted per run and not stored, so the one from the first run doesn't
  // appear here.
  EXPECT_EQ(service().formsShown(), 0);

  service().Reset();
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kUnknown);
  // The file has to go as well; otherwise the next run would bring the forgotten choice back.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / LocalConsentInformation::kStateFile));
}

TEST_F(ConsentTest, AChoiceThatCannotBeWrittenLeavesTheStoredOneWhole) {
  Flow flow;
  RunAll(flow);
  ASSERT_EQ(service().storedChoice(), true);
  // The player answers again on a full disk: the new answer cannot be kept,
  // and the one before must not be lost with it.
  test_support::FinishedChild child;
  ASSERT_NO_FATAL_FAILURE(test_support::RunChild(
      [&](int fd) {
        // A limit of 0 bytes makes writing to files fail in the child alone. If it can't be set,
        // the child reports nothing and the parent's check of the reports fails.
        if (!test_support::LimitFileSizesInChild(0)) return;
        test_support::LogCapture quiet;
        service().script().accept = false;
        // The privacy options: the form again, though consent is obtained.
        Flow again;
        Update(again);
        run->app.Step();
        Load(again);
        run->app.Step();
        if (!again.form) return;
        Show(again);
        run->app.Step();
        // Reports 1 if the form was dismissed once: a choice that can't be stored must not leave
        // the game waiting for the form.
        test_support::Report(fd, again.dismissals);
      },
      &child));
  ASSERT_EQ(child.reports, (std::vector<int>{1}));
  // The parent's service never saw the child's answer, so its memory proves nothing. A new run
  // reads the file, where a save that emptied it before writing would have lost the first choice.
  run.reset();
  run.emplace(folder.path());
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kObtained);
  EXPECT_EQ(service().storedChoice(), true);
}

TEST_F(ConsentTest, AnUnreadableStoredChoiceMeansAskingAgain) {
  run.reset();
  // This is valid JSON with the right key but text in place of true or false, so the type of the
  // value has to be checked too.
  std::ofstream(folder.path() / LocalConsentInformation::kStateFile) << R"({"accepted": "maybe"})";
  // Must be listening before the run is built, because the stored choice is read during
  // construction.
  test_support::LogCapture lines;
  run.emplace(folder.path());
  EXPECT_EQ(service().consentStatus(), ConsentStatus::kUnknown);
  EXPECT_EQ(lines.Count("asked again", engine::Log::Level::kWarning), 1);
}

TEST_F(ConsentTest, LatencyDelaysEveryAnswerInRealTime) {
  service().knobs().SetLatency(0.25);
  Flow flow;
  Update(flow);
  // A quarter of a second is 15 frames of 1/60 s: 14 are too few, and the next one brings the
  // answer.
  run->app.Step(14);
  EXPECT_EQ(flow.updates, 0);
  run->app.Step();
  EXPECT_EQ(flow.updates, 1);
}

TEST(ConsentAccess, TheLocalServiceIsTheDefaultAndCanBeFound) {
  engine::HeadlessApp app;
  // The test installs no service itself, so this first lookup has to provide one; the later
  // lookups must find that same object and not make another.
  ConsentInformation& service = ConsentInformation::Of(app.engine());
  EXPECT_EQ(LocalConsentInformation::Find(app.engine()), &service);
  EXPECT_EQ(&ConsentInformation::Of(app.engine()), &service);
  EXPECT_EQ(ConsentStatusName(ConsentStatus::kNotRequired), "NotRequired");
}

}  // namespace
}  // namespace consent
