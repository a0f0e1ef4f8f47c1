#include "services/ads_analytics/analytics_controller.h"

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/remote/remote_platform.h"
#include "shell/profile/use_profile.h"

namespace ads_analytics {
namespace {

struct AnalyticsState {
  explicit AnalyticsState(engine::Engine&) {}
  bool ready = false;
  std::vector<std::function<void()>> waiting;
};

AnalyticsState& State() { return engine::Engine::Current().Extension<AnalyticsState>(); }

remote::Analytics& Analytics() { return remote::RemotePlatform::Of(engine::Engine::Current()).analytics(); }

}  // namespace

bool AnalyticsController::firebaseInitialized() { return State().ready; }

void AnalyticsController::SetFirebaseInitialized(bool ready) {
  AnalyticsState& state = State();
  state.ready = ready;
  if (!ready) return;
  std::vector<std::function<void()>> waiting;
  waiting.swap(state.waiting);
  for (auto& action : waiting) {
    if (action) action();
  }
}

void AnalyticsController::WhenReady(std::function<void()> action) {
  AnalyticsState& state = State();
  if (state.ready) {
    if (action) action();
  } else {
    state.waiting.push_back(std::move(action));
  }
}

void AnalyticsController::SetUserProperties() {
  if (!firebaseInitialized()) return;
  shell::UseProfile profile = shell::UseProfile::Current();
  remote::Analytics& analytics = Analytics();
  analytics.SetUserProperty(shell::StringHelper::RETENT_TYPE, std::to_string(profile.RetentionD()));
  analytics.SetUserProperty(shell::StringHelper::DAYS_PLAYED, std::to_string(profile.DaysPlayed()));
  // Its own name: written under "retent_type" it would overwrite the
  // retention days sent just before.
  analytics.SetUserProperty("paying_type", std::to_string(profile.PayingType()));
  analytics.SetUserProperty(shell::StringHelper::LEVEL, std::to_string(profile.CurrentLevel()));
}

void AnalyticsController::LogTutLevelStart(int level) {
  if (!firebaseInitialized()) return;
  Analytics().LogEvent("tutorial_start_" + std::to_string(level));
}

void AnalyticsController::LogTutLevelEnd(int level) {
  remote::Analytics& analytics = Analytics();
  if (firebaseInitialized()) analytics.LogEvent("tutorial_end_" + std::to_string(level));
  // Attribution counts completions whether or not analytics has started.
  const std::string id = std::to_string(level);
  analytics.LogEvent("af_tutorial_completion", {{"af_success", id}, {"af_tutorial_id", id}});
}

}  // namespace ads_analytics
