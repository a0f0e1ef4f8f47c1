#pragma once

#include <functional>
#include <string_view>

namespace ads_analytics {

// The consent decision of each start, made before any ad is asked for. It
// answers exactly once with a bool:
//  - a consent choice made before ("is_choose_cmp" = 1): the consent
//    platform is asked at once;
//  - offline: yes at once, nothing asked;
//  - otherwise two routines race on the application root: one waits, testing
//    once per frame, for the remote-configuration fetch to end and then asks
//    the platform (or answers yes when the remote "on_off_cmp_config" is
//    off); the other answers yes after 3 seconds of game time. The first to
//    finish stops the other.
// Asking the platform: an update error answers no; a required form is loaded
// and shown, and answers yes once dismissed (whatever the player chose) or no
// on a load or show error; no form required answers yes.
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
};

}  // namespace ads_analytics
