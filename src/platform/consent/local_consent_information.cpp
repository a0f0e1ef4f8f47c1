/*
 * Plays the consent service locally, with outcomes taken from the script, the service knobs and
 * the player's stored choice. Update settles the status and whether a form is available, LoadForm
 * then hands out a Form, and showing it leads to the service's own Show, which asks the presenter
 * or the script for the answer. That answer becomes `choice_`, which is saved to a small JSON file
 * and read back by the constructor, so it outlasts the run. LoadForm needs an Update that
 * succeeded first.
 */
#include "platform/consent/local_consent_information.h"

#include <fstream>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"

namespace consent {
namespace {

namespace fs = std::filesystem;
using json = engine::Json;

// Engine extension that owns the consent service; empty until Of or Install fills it.
struct ConsentSlot {
  explicit ConsentSlot(engine::Engine&) {}
  std::unique_ptr<ConsentInformation> service;
};

}  // namespace

// Save writes this name into the state file, but Load reads only the "accepted" flag back.
std::string_view ConsentStatusName(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::kUnknown: return "Unknown";
    case ConsentStatus::kRequired: return "Required";
    case ConsentStatus::kNotRequired: return "NotRequired";
    case ConsentStatus::kObtained: return "Obtained";
  }
  return "?";
}

// The local service made here reads the state file in its constructor; installing another service
// before the first Of avoids that.
ConsentInformation& ConsentInformation::Of(engine::Engine& engine) {
  ConsentSlot& slot = engine.Extension<ConsentSlot>();
  if (!slot.service) slot.service = std::make_unique<LocalConsentInformation>(engine);
  return *slot.service;
}

// Destroys the former service. Forms it handed out may live on, but find it gone through their
// weak pointer.
void ConsentInformation::Install(engine::Engine& engine, std::unique_ptr<ConsentInformation> service) {
  engine.Extension<ConsentSlot>().service = std::move(service);
}

// A loaded form; it reaches its service only while the service lives.
class LocalConsentInformation::Form final : public ConsentForm {
 public:
  Form(LocalConsentInformation& owner, std::weak_ptr<const bool> alive) : owner_(owner), alive_(std::move(alive)) {}

  void Show(std::function<void(std::optional<FormError>)> dismissed) override {
    if (!alive_.lock()) return;
    owner_.Show(FormKind::kConsent, used_, std::move(dismissed));
  }

 private:
  // A plain reference, to be used only after `alive_` has been locked.
  LocalConsentInformation& owner_;
  std::weak_ptr<const bool> alive_;
  // Shared with the queued answer in the service's Show, which can outlive this form. If Show is
  // called twice before the first answer, the one answered second finds the flag set and fails.
  std::shared_ptr<bool> used_ = std::make_shared<bool>(false);
};

// Loading here lets CanShowPersonalizedAds answer from the stored choice before any Update.
LocalConsentInformation::LocalConsentInformation(engine::Engine& engine)
    : engine_(engine), replies_(engine.scheduler()) {
  Load();
}

LocalConsentInformation::~LocalConsentInformation() = default;

LocalConsentInformation& LocalConsentInformation::InstallOn(engine::Engine& engine) {
  auto service = std::make_unique<LocalConsentInformation>(engine);
  LocalConsentInformation& ref = *service;
  Install(engine, std::move(service));
  return ref;
}

// Gives nullptr when another kind of service is installed. On an engine without one, Of first
// makes the local service, so that is returned.
LocalConsentInformation* LocalConsentInformation::Find(engine::Engine& engine) {
  return dynamic_cast<LocalConsentInformation*>(&Of(engine));
}

bool LocalConsentInformation::IsOffline() { return knobs_.offline() || !device::Device::Of(engine_).isOnline(); }

// The request is kept even when the update fails, so an under-age tag counts at once in
// CanShowPersonalizedAds. A failed update leaves status, form availability and `updated_` as they
// were.
void LocalConsentInformation::Update(const RequestParameters& parameters, UpdateDone done) {
  replies_.After(knobs_.latency(), [this, parameters, done = std::move(done)] {
    ++updates_;
    lastRequest_ = parameters;
    std::optional<FormError> error;
    if (auto failure = knobs_.TakeNextFailure()) {
      error = FormError{failure->code, failure->message};
    } else if (IsOffline()) {
      error = FormError{error_code::kNetwork, "The consent server cannot be reached"};
    } else if (script_.updateError) {
      error = script_.updateError;
    }
    if (!error) {
      updated_ = true;
      // A choice on record comes before the other cases, so an update does not turn kObtained back
      // into kRequired.
      if (choice_) {
        status_ = ConsentStatus::kObtained;
        formAvailable_ = script_.formAvailable;
      } else if (parameters.tagForUnderAgeOfConsent) {
        status_ = ConsentStatus::kNotRequired;
        formAvailable_ = false;
      } else {
        status_ = script_.statusWhenUndecided;
        formAvailable_ = script_.formAvailable;
      }
    }
    if (done) done(error);
  });
}

// Works from what the last successful Update found. An update that fails after an earlier success
// does not block loading, since `updated_` stays set.
void LocalConsentInformation::LoadForm(FormLoaded loaded) {
  replies_.After(knobs_.latency(), [this, loaded = std::move(loaded)] {
    std::optional<FormError> error;
    if (auto failure = knobs_.TakeNextFailure()) {
      error = FormError{failure->code, failure->message};
    } else if (IsOffline()) {
      error = FormError{error_code::kNetwork, "The consent form cannot be downloaded"};
    } else if (!updated_) {
      error = FormError{error_code::kInvalidOperation, "Update the consent information first"};
    } else if (!formAvailable_) {
      error = FormError{error_code::kInternal, "No consent form is available"};
    } else if (script_.loadError) {
      error = script_.loadError;
    }
    if (!loaded) return;
    if (error) {
      loaded(nullptr, error);
    } else {
      // Each load makes a new form with its own used flag, so showing again takes another load.
      loaded(std::make_shared<Form>(*this, alive_), std::nullopt);
    }
  });
}

// Serves both the consent form and the privacy options. A used form is refused before the knobs
// are asked, so it does not use up a scripted failure. `used` is set only once no error stands in
// the way, so a form that failed to show can be tried again.
void LocalConsentInformation::Show(FormKind kind, const std::shared_ptr<bool>& used,
                                   std::function<void(std::optional<FormError>)> dismissed) {
  replies_.After(knobs_.latency(), [this, kind, used, dismissed = std::move(dismissed)] {
    std::optional<FormError> error;
    if (*used) {
      error = FormError{error_code::kInvalidOperation, "This form has already been shown"};
    } else if (auto failure = knobs_.TakeNextFailure()) {
      error = FormError{failure->code, failure->message};
    } else if (script_.showError) {
      error = script_.showError;
    }
    if (error) {
      if (dismissed) dismissed(error);
      return;
    }
    *used = true;
    ++formsShown_;
    // The presenter may answer at once or frames later (a popup); only the
    // first answer counts, and only while this service lives.
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<const bool> alive = alive_;
    // The presenter may copy this function; the copies share `answered`, so a second answer
    // through another copy is ignored too.
    auto answer = [this, alive, answered, dismissed](bool accepted) {
      if (*answered || !alive.lock()) return;
      *answered = true;
      // A refusal is also an obtained consent: accepted = false gives kObtained, while
      // CanShowPersonalizedAds says false. `dismissed` runs last and so sees the new state.
      choice_ = accepted;
      status_ = ConsentStatus::kObtained;
      Save();
      if (dismissed) dismissed(std::nullopt);
    };
    if (presenter_) {
      presenter_(kind, answer);
    } else {
      answer(script_.accept);
    }
  });
}

// Offline is decided at the call here, not when the answer is due. The new used flag on each call
// lets the player open these options repeatedly.
void LocalConsentInformation::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) {
  ++privacyOptionsRequests_;
  if (IsOffline()) {
    replies_.After(knobs_.latency(), [done = std::move(done)] {
      if (done) done(FormError{error_code::kNetwork, "The privacy options cannot be downloaded"});
    });
    return;
  }
  Show(FormKind::kPrivacyOptions, std::make_shared<bool>(false), std::move(done));
}

bool LocalConsentInformation::CanShowPersonalizedAds() const {
  // Never for a player below the age of consent, whatever was chosen before.
  if (lastRequest_ && lastRequest_->tagForUnderAgeOfConsent) return false;
  // The choice is looked at before the status, because kObtained alone does not tell yes from no.
  // With no choice, only kNotRequired gives true; kUnknown and kRequired give false.
  if (choice_) return *choice_;
  return status_ == ConsentStatus::kNotRequired;
}

// Asks the script rather than `status_`, which turns to kObtained after a choice. With a scripted
// kRequired and a player who accepted, the way to change that choice is still required.
PrivacyOptionsRequirementStatus LocalConsentInformation::privacyOptionsRequirementStatus() const {
  if (!updated_) return PrivacyOptionsRequirementStatus::kUnknown;
  return script_.statusWhenUndecided == ConsentStatus::kRequired ? PrivacyOptionsRequirementStatus::kRequired
                                                                  : PrivacyOptionsRequirementStatus::kNotRequired;
}

// Clearing `updated_` means a new Update is needed before LoadForm. A file that cannot be removed,
// or is not there, raises no exception: the error goes to `ec` and is ignored.
void LocalConsentInformation::Reset() {
  choice_.reset();
  status_ = ConsentStatus::kUnknown;
  formAvailable_ = false;
  updated_ = false;
  const fs::path file = StateFile();
  std::error_code ec;
  if (!file.empty()) fs::remove(file, ec);
}

// An empty path means there is no data folder; Load, Save and Reset then leave the disk alone and
// the choice lasts only for this run.
fs::path LocalConsentInformation::StateFile() const {
  const fs::path folder = device::Device::Of(engine_).persistentDataPath();
  return folder.empty() ? fs::path() : folder / kStateFile;
}

// A missing file is the normal first run and passes silently. Parsing runs without exceptions:
// broken text gives a discarded value, which is not an object and so ends in the warning.
void LocalConsentInformation::Load() {
  const fs::path file = StateFile();
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return;
  std::ifstream in(file);
  const json state = json::parse(in, nullptr, false);
  // contains() must come before the lookup, since [] on a const object needs the key to exist.
  // {"accepted": "yes"} is turned down here because the value is not a boolean.
  if (!state.is_object() || !state.contains("accepted") || !state["accepted"].is_boolean()) {
    engine::Log::Warning(engine::Log::Line("Consent: ", file.string(), " is unreadable; the player will be asked again"));
    return;
  }
  choice_ = state["accepted"].get<bool>();
  status_ = ConsentStatus::kObtained;
}

// A failed write is only logged; the choice still holds in memory until the service ends.
void LocalConsentInformation::Save() {
  const fs::path file = StateFile();
  if (file.empty() || !choice_) return;
  // Written beside and renamed over: a crash mid-write never leaves a
  // half-written choice that would ask the player again.
  const std::string text = json{{"status", std::string(ConsentStatusName(status_))}, {"accepted", *choice_}}.dump();
  std::string error;
  if (!engine::WriteFileAtomically(file, text, &error)) {
    engine::Log::Warning(engine::Log::Line("Consent: cannot write ", file.string(), ": ", error));
  }
}

}  // namespace consent
