#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/component.h"
#include "platform/engine/timing/routine.h"
#include "shell/core/helper.h"
#include "shell/profile/prefs_codec.h"

namespace shell {

// The remote record "force_update_config". Field names are the JSON names.
struct ForceUpdateConfig {
  bool isOn = false;
  // Below this version code: the dismissible prompt.
  int min_version_and = 0;
  // Below this version code: the blocking prompt.
  int target_version_and = 0;
  int min_version_ios = 0;
  int target_version_ios = 0;
  // Seconds between two dismissible prompts.
  int time_delay_show = 0;
  // Country codes the prompt applies to; "ALL" applies it everywhere.
  std::vector<std::string> countrys;
  // Whether the record carried the list at all.
  bool hasCountrys = false;
};
// Fields matched by name; a field of the wrong type fails the read.
void from_json(const Json& json, ForceUpdateConfig& config);

// The country lookup's reply.
struct IpInfo {
  std::string country;
};
void from_json(const Json& json, IpInfo& info);

// The update prompt, on the application root: it learns the player's country
// from an IP-information service and, at each gameplay scene load, checks the
// remote record against this build's version code.
class ForceUpdateController : public engine::Component {
 public:
  static constexpr std::string_view KEY_FORCE_UPDATE = "force_update_config";
  static constexpr std::string_view KEY_LAST_TIME_SHOW = "last_time_show_force_update";

  // ---- designer values ----
  // The IP-information service: https (plain http only to this machine, for
  // local servers).
  std::string ipInfoUrl = Helper::DefaultCountryLookupUrl();

  // The player's two-letter country code; empty until a lookup succeeded.
  static const std::string& country();
  static void SetCountryForTesting(std::string code);

  // After the consent decision: forgets the country and looks it up.
  void Init();
  // At each gameplay scene load: looks the country up again while it is
  // unknown, then waits (once per frame) until it is known and checks once.
  void InitHome();
  // The decision itself.
  void CheckShowForceUpdate();

  // The last time the dismissible prompt showed (versioned tick date); a
  // missing key reads as now minus one day and is stored so.
  static device::DateTime LastTimeShowForceUpdate();
  static void SetLastTimeShowForceUpdate(const device::DateTime& time);

  int lookupsStarted() const { return lookupsStarted_; }

 private:
  void LookUpCountry();
  engine::Routine WaitForCountry();

  int lookupsStarted_ = 0;
};

}  // namespace shell
