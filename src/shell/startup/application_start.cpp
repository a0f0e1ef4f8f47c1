#include "shell/startup/application_start.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/game_services.h"
#include "shell/core/game_utils.h"
#include "shell/localization/localize_service.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/profile/use_profile.h"

namespace shell {
namespace {

struct SceneEventHook {
  explicit SceneEventHook(engine::Engine&) {}
  engine::Subscription unloaded;
};

}  // namespace

void ApplicationStart::OnStartBeforeSceneLoad() {
  // Before anything of this start writes: a store without a save version has
  // never held a profile, whatever it was before (a first start, a store that
  // was reset or moved aside).
  UseProfile profile = UseProfile::Current();
  if (!profile.prefs().HasKey(VersionedPrefs::kVersionKey)) profile.SetCloudPullPending(UseProfile::kEveryCloudRecord);
  RegisterSceneEvent();
  RegisterServices();
}

void ApplicationStart::RegisterSceneEvent() {
  engine::Engine& world = engine::Engine::Current();
  world.Extension<MessageRouter>();
  world.Extension<SceneEventHook>().unloaded = world.scenes().sceneUnloaded.Subscribe(
      [&world](const std::string&) { world.Extension<MessageRouter>().Clear(); });
}

void ApplicationStart::RegisterServices() {
  // Profile defaults that come from the remote configuration read it from now on.
  UseProfile::Links().remoteInt = [](std::string_view key, int callSiteDefault) {
    return RemoteConfigController::GetIntConfig(key, callSiteDefault);
  };
  if (!UseProfile::Current().IsFirstTimeInstall()) RemoteConfigController::ReloadFirebaseKeys();
  RegisterService<GameServices>();
  RegisterService<LocalizeService>();
}

}  // namespace shell
