#include "online/user_segment_config.h"

#include <utility>

#include "platform/cloud/cloud_client.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scheduler.h"

namespace online {

namespace {

// Per engine: one run's title record.
struct TitleConfig {
  explicit TitleConfig(engine::Engine&) {}
  std::optional<ConfigGamePlayFab> record;
};

TitleConfig& State() { return engine::Engine::Current().Extension<TitleConfig>(); }

}  // namespace

bool UserSegmentConfig::isLoadedConfig() { return State().record.has_value(); }

const std::optional<ConfigGamePlayFab>& UserSegmentConfig::configPlayFab() { return State().record; }

void UserSegmentConfig::LoadPlayFabConfig(std::function<void()> actionDone, std::function<void()> onError) {
  if (isLoadedConfig()) {
    if (actionDone) actionDone();
    return;
  }
  engine::Engine& engine = engine::Engine::Current();
  engine.scheduler().Post([&engine, actionDone = std::move(actionDone), onError = std::move(onError)] {
    if (!cloud::CloudClient::Of(engine).isLoggedIn()) {
      engine::Log::Warning("Get PlayFab Config Error: not logged in");
      if (onError) onError();
      return;
    }
    engine.Extension<TitleConfig>().record = ConfigGamePlayFab{};
    if (actionDone) actionDone();
  });
}

}  // namespace online
