#pragma once

#include <functional>
#include <string_view>

namespace ads_analytics {

// The consent decision of each start, made before any ad is asked for. It
// answers exactly once with a bool, the player's consent to personalised
// ads:
//  - a consent choice made before ("is_choose_cmp" = 1): the consent
//    platform is asked at once;
//  - offline: at once, nothing asked;
//  - otherwise two routines race on the application root: one waits, testing
//    once per frame, for the remote-configuration fetch to end and then asks
//    the platform (or answers without asking when the remote
//    "on_off_cmp_config" is off); the other answers without asking after 3
//    seconds of game time. The first to finish stops the other.
// Asking the platform: an update error answers no; a required form is loaded
// and shown, and answers what the player chose once it is dismissed, or no on
// a load or show error.
//
// Every answer made without an error is what the platform knows: consent not
// needed here, or the player's own choice (from this run's form or an earlier
// one). With nothing known the answer is no, so ads start non-personalised.
//
// The answer is kept in memory by the caller; the platform keeps its own
// record of the player's choice. Main thread only.
class NorloUMP {
 public:
  NorloUMP() = delete;

  static constexpr std::string_view ON_OFF_CMP = "on_off_cmp_config";
  static constexpr std::string_view IS_CHOOSE_CMP = "is_choose_cmp";
  static constexpr double kFetchWaitSeconds = 3;

  static void ShowConsentForm(std::function<void(bool)> onConsentValidated);

  static bool IsChooseCMP();
  static void SetIsChooseCMP(bool value);

  // The consent platform says the player must be offered the privacy options.
  static bool RequirePrivacyOptionsForm();
  // The privacy-options form; on an error the line "VantrelUMP >
  // ShowPrivacyOptionsForm === Error: " and the text are logged and onError
  // runs.
  static void ShowPrivacyOptionsForm(std::function<void()> onError);
};

}  // namespace ads_analytics
