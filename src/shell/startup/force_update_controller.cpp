/*
 * Decides whether to show an update prompt from the player's country, a remote record and this
 * build's version code. Init and InitHome start a web lookup whose reply fills a country string
 * shared through the engine; InitHome also starts a routine that waits for that string and then
 * runs CheckShowForceUpdate. That check ends in no prompt, a blocking one, or a dismissible one
 * limited by a stored time.
 */
#include "shell/startup/force_update_controller.h"

#include <exception>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/net/http_client.h"
#include "shell/startup/context.h"
#include "shell/startup/country_code.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/startup/force_update_box.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace shell {
namespace {

using engine::Log;

// Held by the engine rather than the component, so the static accessors and the web reply reach it
// without a controller.
struct ForceUpdateState {
  explicit ForceUpdateState(engine::Engine&) {}
  std::string country;
};

ForceUpdateState& State() { return engine::Engine::Current().Extension<ForceUpdateState>(); }

// A missing field leaves the caller's default in place. A value that cannot be converted throws
// out of from_json.
template <typename T>
void Field(const Json& json, const char* name, T& out) {
  if (auto it = json.find(name); it != json.end()) it->get_to(out);
}

}  // namespace

void from_json(const Json& json, ForceUpdateConfig& config) {
  if (!json.is_object()) throw std::invalid_argument("the record is not an object");
  Field(json, "isOn", config.isOn);
  Field(json, "min_version_and", config.min_version_and);
  Field(json, "target_version_and", config.target_version_and);
  Field(json, "min_version_ios", config.min_version_ios);
  Field(json, "target_version_ios", config.target_version_ios);
  Field(json, "time_delay_show", config.time_delay_show);
  // A null list counts as absent. The flag tells an absent list from an empty one, and is set only
  // after the list was read in full.
  if (auto it = json.find("countrys"); it != json.end() && !it->is_null()) {
    it->get_to(config.countrys);
    config.hasCountrys = true;
  }
}

// The exception thrown for a reply that is not an object is caught in LookUpCountry and logged
// there as a failed lookup.
void from_json(const Json& json, IpInfo& info) {
  if (!json.is_object()) throw std::invalid_argument("the reply is not an object");
  Field(json, "country", info.country);
}

const std::string& ForceUpdateController::country() { return State().country; }
void ForceUpdateController::SetCountryForTesting(std::string code) { State().country = std::move(code); }

void ForceUpdateController::Init() {
  State().country.clear();
  LookUpCountry();
}

// A lookup still in flight also leaves the country empty, so this can start a second request
// beside the first.
void ForceUpdateController::InitHome() {
  if (country().empty()) LookUpCountry();
  StartRoutine(WaitForCountry());
}

// A failed lookup does not end the wait; the country found by a later lookup does.
engine::Routine ForceUpdateController::WaitForCountry() {
  co_await engine::WaitUntil{[] { return !country().empty(); }};
  CheckShowForceUpdate();
}

void ForceUpdateController::LookUpCountry() {
  // Counted before the address check, so refused attempts are included.
  ++lookupsStarted_;
  if (!Context::IsAllowedWebUrl(ipInfoUrl)) {
    Log::Warning("The country lookup needs an https address; none is set");
    return;
  }
  net::HttpOptions options;
  options.connectTimeoutSeconds = 10;
  options.timeoutSeconds = 20;
  // 64 << 10 is 65536 bytes.
  options.maxBodyBytes = 64 << 10;
  // The callback captures nothing and writes to the engine's state, so it does not need this
  // controller to be alive when the reply arrives.
  net::HttpClient::Of(engine()).Get(ipInfoUrl, [](const net::HttpResponse& response) {
    if (response.result != net::HttpResult::kSuccess) {
      Log::Warning(Log::Line("Country lookup failed: ", net::HttpResultName(response.result), " ", response.error));
      return;
    }
    try {
      // Parsed into a local first, so a bad reply leaves the shared country as it was.
      IpInfo info;
      Json::parse(response.body).get_to(info);
      // The reply is unauthenticated input: only a known two-letter code
      // is taken.
      if (!ParseCountryCode(info.country)) {
        Log::Warning("Country lookup answered no known country code");
        return;
      }
      State().country = info.country;
    } catch (const std::exception& error) {
      Log::Warning(Log::Line("Country lookup failed: ", error.what()));
    }
  }, options);
}

void ForceUpdateController::CheckShowForceUpdate() {
  ForceUpdateConfig config;
  if (!RemoteConfigController::GetJsonConfig(FirebaseConfig::FORCE_UPDATE_CONFIG, config)) return;
  if (!config.isOn || !config.hasCountrys) return;
  const std::string& mine = country();
  bool match = false;
  // The match is by exact text, which works because the stored country is one of the capital
  // two-letter codes; a list entry "vn" would not match "VN". An empty list matches nobody.
  for (const std::string& entry : config.countrys) {
    if (entry == "ALL" || entry == mine) {
      match = true;
      break;
    }
  }
  if (!match) return;
  // The blocking limit is tested first and ignores the delay. With target 40 and min 50, version
  // 35 gets the blocking prompt, 45 the dismissible one once the delay has passed, and 50 none. If
  // target is at or above min, the dismissible branch is not reached.
  if (Config::versionCode < config.target_version_and) {
    if (ForceUpdateBox* box = ForceUpdateBox::Setup()) box->Show(false);
    return;
  }
  if (Config::versionCode < config.min_version_and) {
    const device::DateTime now = device::UnbiasedClock::Current().Now();
    // A first run reads the last time as one day ago, so a delay of up to 86400 seconds lets the
    // first prompt through at once.
    if (TimeManager::CaculateTime(now, LastTimeShowForceUpdate()) >= config.time_delay_show) {
      if (ForceUpdateBox* box = ForceUpdateBox::Setup()) box->Show(true);
      SetLastTimeShowForceUpdate(now);
    }
  }
}

device::DateTime ForceUpdateController::LastTimeShowForceUpdate() {
  VersionedPrefs prefs = VersionedPrefs::Current();
  return ReadTickDate(prefs, KEY_LAST_TIME_SHOW, 1, WriteMode::kVersioned, device::UnbiasedClock::Current());
}

void ForceUpdateController::SetLastTimeShowForceUpdate(const device::DateTime& time) {
  VersionedPrefs prefs = VersionedPrefs::Current();
  WriteTickDate(prefs, KEY_LAST_TIME_SHOW, time, WriteMode::kVersioned);
  prefs.Save();
}

}  // namespace shell
