#pragma once

// The duel season as the game gets it: the title record of the embedded
// backend (a store item's custom data), loaded once per run after the
// login. Header-only; the duel, login and app tests share it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/support/game_run.h"
#include "online/user_segment_config.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/core/backend_rules.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/engine/data/json.h"
#include "platform/engine/storage/prefs.h"
#include "pvp/ranking/pvp_config_controller.h"
#include "shell/remote_config/remote_config_controller.h"

namespace pvp::seasons {

inline constexpr const char* kTitleItem = "ConfigGame";

// The season record the run's backend serves now: the embedded one's (the
// shipped one unless a test set another), or on a server the shipped one;
// an empty record when there is none.
inline engine::Json ServedSeason(app::testing::GameRun& run) {
  cloud::BackendCore* core = run.cloud ? run.cloud->core() : nullptr;
  std::optional<cloud::BackendRules> shipped;
  if (!core) {
    std::string error;
    shipped = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  }
  const cloud::BackendRules* rules = core ? &core->rules() : shipped ? &*shipped : nullptr;
  const cloud::BackendRules::Store* store =
      rules ? rules->FindStore(online::UserSegmentConfig::kCatalogue, shell::RemoteConfigController::StoreIDPlayFab)
            : nullptr;
  if (!store || store->items.empty()) return engine::Json::object();
  const engine::Json title = engine::Json::parse(store->items.front().customData, nullptr, false);
  if (!title.is_object() || !title.contains("PVP1Config")) return engine::Json::object();
  return title["PVP1Config"];
}

// The backend's title record with this season in place of the shipped one
// (the members given override the shipped ones); before the run starts, so
// the login loads it.
inline void ServeSeason(app::testing::GameRun& run, const engine::Json& changes) {
  engine::Json season = ServedSeason(run);
  season.update(changes);
  cloud::BackendCore* core = run.cloud ? run.cloud->core() : nullptr;
  ASSERT_NE(core, nullptr) << "no embedded backend";
  ASSERT_TRUE(core->SetItemCustomData(online::UserSegmentConfig::kCatalogue,
                                      shell::RemoteConfigController::StoreIDPlayFab, kTitleItem,
                                      engine::Json{{"PVP1Config", season}}.dump()))
      << "the backend has no title record";
}

// The device has already seen the season the backend serves, so the first
// lobby entry keeps the ladder a test set up (a new season would reset it).
inline void SeasonAlreadySeen(app::testing::GameRun& run) {
  const engine::Json season = ServedSeason(run);
  const int version = season.value("version", 0);
  ASSERT_GT(version, 0) << "the backend serves no season";
  run.engine().prefs().SetInt(PvPConfigController::kVersionKey, version);
}

}  // namespace pvp::seasons
