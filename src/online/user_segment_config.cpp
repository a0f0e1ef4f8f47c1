/*
 * Fetches the title record through the remote config controller and keeps it per engine, so later
 * calls answer from memory. Parsing goes down through the from_json overloads: the record reads
 * its PVP1Config, which reads the shared window fields and then its own.
 */
#include "online/user_segment_config.h"

#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "shell/remote_config/remote_config_controller.h"

namespace online {

namespace {

// Per engine: one run's title record.
struct TitleConfig {
  explicit TitleConfig(engine::Engine&) {}
  std::optional<ConfigGamePlayFab> record;
};

TitleConfig& State() { return engine::Engine::Current().Extension<TitleConfig>(); }

template <typename T>
void Field(const engine::OrderedJson& json, const char* name, T& out) {
  // Absent and null both leave the default in place, while an unfit type, such as text for a
  // number, makes get_to throw. {"version": 5, "min_level": null} gives version 5 and min_level 0.
  if (auto it = json.find(name); it != json.end() && !it->is_null()) it->get_to(out);
}

}  // namespace

void from_json(const engine::OrderedJson& json, PlayfabConfig& config) {
  if (!json.is_object()) throw std::invalid_argument("a feature window is an object");
  Field(json, "version", config.version);
  Field(json, "time_start", config.time_start);
  Field(json, "timeEnd", config.timeEnd);
  Field(json, "min_level", config.min_level);
}

void from_json(const engine::OrderedJson& json, online::PVP1Config& config) {
  // The cast selects the base overload, which also checks for an object; without it this function
  // would call itself endlessly.
  from_json(json, static_cast<PlayfabConfig&>(config));
  Field(json, "timeEndSeason", config.timeEndSeason);
  Field(json, "clampRewardPvP", config.clampRewardPvP);
}

void from_json(const engine::OrderedJson& json, ConfigGamePlayFab& config) {
  if (!json.is_object()) throw std::invalid_argument("the title record is an object");
  Field(json, "PVP1Config", config.PVP1Config);
}

bool UserSegmentConfig::isLoadedConfig() { return State().record.has_value(); }

const std::optional<ConfigGamePlayFab>& UserSegmentConfig::configPlayFab() { return State().record; }

void UserSegmentConfig::LoadPlayFabConfig(std::function<void()> actionDone, std::function<void()> onError) {
  if (isLoadedConfig()) {
    if (actionDone) actionDone();
    return;
  }
  shell::RemoteConfigController::GetPlayFabConfig<ConfigGamePlayFab>(
      kCatalogue,
      [actionDone = std::move(actionDone)](ConfigGamePlayFab record) {
        // Stored before actionDone runs, so the callback already finds configPlayFab() filled.
        // When loads overlap, the last one to succeed replaces the record.
        State().record = std::move(record);
        if (actionDone) actionDone();
      },
      [onError = std::move(onError)](const cloud::CloudError& error) {
        engine::Log::Warning(engine::Log::Line("Get PlayFab Config Error: ", cloud::ErrorCodeName(error.code), " ",
                                               error.message));
        if (onError) onError();
      },
      0);
}

}  // namespace online
