#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/consent/consent_information.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace consent {

// The answers the local service gives, so tests can walk every branch.
struct ConsentScript {
  // What an update finds while the player has not decided yet.
  ConsentStatus statusWhenUndecided = ConsentStatus::kRequired;
  bool formAvailable = true;
  std::optional<FormError> updateError;
  std::optional<FormError> loadError;
  std::optional<FormError> showError;
  // The default presenter's answer.
  bool accept = true;
};

// The consent service of a local run. The player's decision is kept in
// "consent.json" in the data folder (read when the service is made), so a
// later run finds the consent obtained and asks nothing.
//
// The forms are shown by a presenter, told which form it shows: the window
// sets one that opens a real popup and calls the answer when the player
// chooses; the default answers at once with the script's `accept`. Either way
// the form counts as dismissed without error, and the status becomes
// kObtained. The privacy-options form is required once an update has found
// that consent applies here (the script's undecided status is kRequired).
class LocalConsentInformation final : public ConsentInformation {
 public:
  static constexpr const char* kStateFile = "consent.json";
  enum class FormKind { kConsent, kPrivacyOptions };
  using Presenter = std::function<void(FormKind kind, std::function<void(bool accepted)> answer)>;

  explicit LocalConsentInformation(engine::Engine& engine);
  ~LocalConsentInformation() override;

  // Installs a fresh local service on the engine and returns it.
  static LocalConsentInformation& InstallOn(engine::Engine& engine);
  // The engine's service when it is the local one (the window sets its
  // presenter through this), else nullptr.
  static LocalConsentInformation* Find(engine::Engine& engine);

  void Update(const RequestParameters& parameters, UpdateDone done) override;
  ConsentStatus consentStatus() const override { return status_; }
  bool IsConsentFormAvailable() const override { return formAvailable_; }
  bool CanShowPersonalizedAds() const override;
  PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override;
  void LoadForm(FormLoaded loaded) override;
  void Reset() override;
  // Offline it fails with a network error; otherwise it is the consent form
  // again (the presenter answers it, and the answer is stored).
  void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) override;

  void SetFormPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  ConsentScript& script() { return script_; }
  // Offline: updates and loads fail with a network error. The device being
  // offline counts too. FailNextCall fails the next update, load or show.
  device::ServiceKnobs& knobs() { return knobs_; }

  // The player's answer once given (in this run or an earlier one).
  std::optional<bool> storedChoice() const { return choice_; }
  const std::optional<RequestParameters>& lastRequest() const { return lastRequest_; }
  int formsShown() const { return formsShown_; }
  // Updates answered so far.
  int updates() const { return updates_; }
  int privacyOptionsRequests() const { return privacyOptionsRequests_; }

 private:
  class Form;
  bool IsOffline();
  std::filesystem::path StateFile() const;
  void Load();
  void Save();
  void Show(FormKind kind, const std::shared_ptr<bool>& used,
            std::function<void(std::optional<FormError>)> dismissed);

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  ConsentScript script_;
  Presenter presenter_;
  ConsentStatus status_ = ConsentStatus::kUnknown;
  bool formAvailable_ = false;
  bool updated_ = false;
  std::optional<bool> choice_;
  std::optional<RequestParameters> lastRequest_;
  int formsShown_ = 0;
  int updates_ = 0;
  int privacyOptionsRequests_ = 0;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace consent
