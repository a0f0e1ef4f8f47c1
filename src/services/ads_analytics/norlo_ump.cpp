/*
 * Decides whether ads may be personalised and reports it once through a callback. ShowConsentForm
 * goes straight to the consent platform when a choice is on record; otherwise it races the
 * remote-config fetch against a time limit, as the config can turn the form off. Offline, or
 * without an active application root, it answers with what the platform already knows. A shared
 * Decision ties the routines and platform callbacks together and lets the first answer win.
 */
#include "services/ads_analytics/norlo_ump.h"

#include <memory>

#include "platform/consent/consent_information.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/timing/routine.h"
#include "shell/startup/game_controller.h"
#include "shell/remote_config/remote_config_controller.h"

namespace ads_analytics {
namespace {

using engine::Log;

// One decision: its callback, which answers once, and the two racing routines.
struct Decision {
  // The routines and platform callbacks share ownership of the Decision, because they finish after
  // ShowConsentForm has returned.
  std::function<void(bool)> onConsentValidated;
  bool answered = false;
  engine::RoutineHandle loadConfigCrountine;
  engine::RoutineHandle timeOutCrountine;

  void Answer(bool consent) {
    if (answered) return;
    // Set before the callback runs, so an answer given from inside it is ignored, as is one that
    // comes later from another path.
    answered = true;
    if (onConsentValidated) onConsentValidated(consent);
  }
};

// What the consent platform itself knows of the player's choice; no answer
// at all counts as no consent, so ads start non-personalised.
bool PlatformAnswer() { return consent::ConsentInformation::Of(engine::Engine::Current()).CanShowPersonalizedAds(); }

void RequestConsent(const std::shared_ptr<Decision>& decision) {
  consent::ConsentInformation& platform = consent::ConsentInformation::Of(engine::Engine::Current());
  consent::RequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  platform.Update(parameters, [decision, &platform](std::optional<consent::FormError> error) {
    // An error while updating, loading or showing answers false outright, without asking the
    // platform for an earlier choice.
    if (error) {
      Log::Error(Log::Line("VantrelUMP > OnConsentInfoUpdated === Error: ", error->message));
      decision->Answer(false);
      return;
    }
    // The status is read after the update, which may have changed it. A form is loaded for
    // kRequired alone; with another status there is nothing to ask, and the platform's own answer
    // is used.
    if (platform.consentStatus() != consent::ConsentStatus::kRequired) {
      Log::Info(Log::Line("VantrelUMP > OnConsentInfoUpdated === ConsentStatus: ",
                          consent::ConsentStatusName(platform.consentStatus())));
      decision->Answer(PlatformAnswer());
      return;
    }
    platform.LoadForm([decision](std::shared_ptr<consent::ConsentForm> form, std::optional<consent::FormError> loadError) {
      if (loadError || !form) {
        Log::Error(Log::Line("VantrelUMP > OnConsentInfoUpdated === ConsentForm load error: ",
                             loadError ? loadError->message : "no form"));
        decision->Answer(false);
        return;
      }
      form->Show([decision](std::optional<consent::FormError> showError) {
        if (showError) {
          Log::Error(Log::Line("VantrelUMP > OnConsentInfoUpdated === ConsentForm load error: ", showError->message));
          decision->Answer(false);
          return;
        }
        // Whatever the player chose in the form.
        decision->Answer(PlatformAnswer());
      });
    });
  });
}

engine::Routine WaitForFetch(std::shared_ptr<Decision> decision) {
  co_await engine::WaitUntil{[] { return shell::RemoteConfigController::isFetchDone(); }};
  // The time limit covers the fetch, not the player. Left running, it could answer while the form
  // was still being read, and the choice made there would then be ignored.
  decision->timeOutCrountine.Stop();
  // Without a configured value the default of true applies, so the consent request is made.
  if (shell::RemoteConfigController::GetBoolConfig(NorloUMP::ON_OFF_CMP, true)) {
    RequestConsent(decision);
  } else {
    decision->Answer(PlatformAnswer());
  }
}

engine::Routine TimeOut(std::shared_ptr<Decision> decision) {
  co_await engine::Wait{NorloUMP::kFetchWaitSeconds};
  // Stops the waiting routine so that a late fetch cannot bring up the form after the decision has
  // been answered.
  decision->loadConfigCrountine.Stop();
  decision->Answer(PlatformAnswer());
}

}  // namespace

// A missing key reads as 0, so a new player counts as not having chosen.
bool NorloUMP::IsChooseCMP() { return engine::Engine::Current().prefs().GetInt(IS_CHOOSE_CMP, 0) == 1; }

void NorloUMP::SetIsChooseCMP(bool value) {
  engine::Prefs& prefs = engine::Engine::Current().prefs();
  prefs.SetInt(IS_CHOOSE_CMP, value ? 1 : 0);
  // Saved at once, because the next ShowConsentForm, perhaps in another run, takes its path from
  // this value.
  prefs.Save();
}

void NorloUMP::ShowConsentForm(std::function<void(bool)> onConsentValidated) {
  auto decision = std::make_shared<Decision>();
  decision->onConsentValidated = std::move(onConsentValidated);
  if (IsChooseCMP()) {
    // This path skips the fetch, the time limit and the ON_OFF_CMP setting, so it goes to the
    // platform even when the config has the form turned off.
    RequestConsent(decision);
    return;
  }
  if (!device::Device::Of(engine::Engine::Current()).isOnline()) {
    decision->Answer(PlatformAnswer());
    return;
  }
  shell::GameController* root = shell::GameController::Instance();
  // Both routines run on the root. Without an active one neither could be relied on to finish, and
  // the caller would be left waiting for its answer.
  if (!root || !root->isActiveAndEnabled()) {
    Log::Warning("The consent decision has no application root to wait on; answering with what is known");
    decision->Answer(PlatformAnswer());
    return;
  }
  // Whichever routine finishes first stops the other through these handles, which is why they are
  // kept in the Decision.
  decision->loadConfigCrountine = root->StartRoutine(WaitForFetch(decision));
  decision->timeOutCrountine = root->StartRoutine(TimeOut(decision));
}

bool NorloUMP::RequirePrivacyOptionsForm() {
  return consent::ConsentInformation::Of(engine::Engine::Current()).privacyOptionsRequirementStatus() ==
         consent::PrivacyOptionsRequirementStatus::kRequired;
}

// Success is silent: the callback runs on an error alone and may be empty. Callers can use
// RequirePrivacyOptionsForm to learn whether the form has to be offered.
void NorloUMP::ShowPrivacyOptionsForm(std::function<void()> onError) {
  consent::ConsentInformation::Of(engine::Engine::Current())
      .ShowPrivacyOptionsForm([onError = std::move(onError)](std::optional<consent::FormError> error) {
        if (!error) return;
        Log::Error("VantrelUMP > ShowPrivacyOptionsForm === Error: " + error->message);
        if (onError) onError();
      });
}

}  // namespace ads_analytics
