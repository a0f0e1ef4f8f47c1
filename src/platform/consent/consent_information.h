#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace consent {

// What the consent service knows about the player's consent.
enum class ConsentStatus { kUnknown, kRequired, kNotRequired, kObtained };
std::string_view ConsentStatusName(ConsentStatus status);
// Whether the player must be offered a way to change an earlier choice.
enum class PrivacyOptionsRequirementStatus { kUnknown, kRequired, kNotRequired };

// Why an update, a load or a show failed.
struct FormError {
  int code = 0;
  std::string message;
};
namespace error_code {
inline constexpr int kInternal = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kInvalidOperation = 3;
inline constexpr int kTimeout = 4;
}  // namespace error_code

struct RequestParameters {
  // The player is below the age of consent: no form is offered.
  bool tagForUnderAgeOfConsent = false;
};

// A loaded consent form. It shows once; `dismissed` runs on the main thread
// when the player has closed it (no error) or when it could not be shown.
class ConsentForm {
 public:
  virtual ~ConsentForm() = default;
  virtual void Show(std::function<void(std::optional<FormError>)> dismissed) = 0;
};

// The consent service: update what is known about the player's consent,
// then, when a form is required and available, load it and show it. Every
// callback runs on the main thread, later than the call.
//
// Access: one per engine, `ConsentInformation::Of(engine)`, made on first
// use (the local service) and destroyed with the engine; the window and tests
// put another in its place with `Install`. Main thread only.
class ConsentInformation {
 public:
  using UpdateDone = std::function<void(std::optional<FormError>)>;
  using FormLoaded = std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)>;

  virtual ~ConsentInformation() = default;

  virtual void Update(const RequestParameters& parameters, UpdateDone done) = 0;
  virtual ConsentStatus consentStatus() const = 0;
  // A form is required when the status is kRequired.
  bool IsConsentFormRequired() const { return consentStatus() == ConsentStatus::kRequired; }
  // Personalised ads may be shown: no consent is needed here, or the player
  // gave it. Read from what the service keeps, so it answers offline too;
  // false while nothing is known.
  virtual bool CanShowPersonalizedAds() const = 0;
  virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const = 0;
  virtual bool IsConsentFormAvailable() const = 0;
  // Loads the form (after an update found one available): the form, or an error.
  virtual void LoadForm(FormLoaded loaded) = 0;
  // Forgets what was stored (tests, the developer tools).
  virtual void Reset() = 0;
  // The privacy-options form, where the player changes an earlier choice:
  // `done` runs once it is closed (no error) or when it cannot be shown.
  virtual void ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) = 0;

  static ConsentInformation& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<ConsentInformation> service);
};

}  // namespace consent
