#pragma once

namespace ads_analytics {

// The consent platform's privacy-options form, reopened from the settings
// screen. The caller learns nothing of the outcome: an error is only logged,
// and the consent answer kept for this run does not change.
class VantrelUMP {
 public:
  VantrelUMP() = delete;

  static void ShowPrivacyOptionsForm();
};

}  // namespace ads_analytics
