#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/data/json.h"

namespace online {

// A feature's window in the title configuration.
struct PlayfabConfig {
  // A higher number than the one the device holds starts a new season.
  int version = 0;
  std::string time_start;
  std::string timeEnd;
  int min_level = 0;
};

// The duel season record of the title configuration.
struct PVP1Config : PlayfabConfig {
  // When the current season's play ends.
  std::string timeEndSeason;
  // The season is closed: fights are refused.
  bool clampRewardPvP = false;
};

// The game-wide title record edited on the backend: the custom data of the
// first item of the store "Config" in the catalogue "ConfigGame",
// {"PVP1Config": {...}}. Members are matched by name; a missing one keeps
// its default, one of the wrong type makes the text no record.
struct ConfigGamePlayFab {
  online::PVP1Config PVP1Config;
};

void from_json(const engine::OrderedJson& json, PlayfabConfig& config);
void from_json(const engine::OrderedJson& json, online::PVP1Config& config);
void from_json(const engine::OrderedJson& json, ConfigGamePlayFab& config);

// The title configuration, loaded once per run and then kept. The login
// loads it after every login; screens that need it (the IQ ranking, the
// duel entry, home decoration) make sure of it before they go on.
class UserSegmentConfig {
 public:
  static constexpr std::string_view kCatalogue = "ConfigGame";

  UserSegmentConfig() = delete;

  static bool isLoadedConfig();
  // Absent until a load succeeds.
  static const std::optional<ConfigGamePlayFab>& configPlayFab();

  // Loaded already: actionDone at once (during the call). Otherwise asks the
  // backend: actionDone once loaded, or onError (after a log line) when the
  // backend fails or its record cannot be read; the next call tries again.
  // Loads are not merged: each answers its own actions.
  static void LoadPlayFabConfig(std::function<void()> actionDone, std::function<void()> onError);
};

}  // namespace online
