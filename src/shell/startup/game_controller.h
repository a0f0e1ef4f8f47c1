#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/root_services.h"
#include "shell/startup/scene_name.h"

namespace shell {

class AssetBundleController;
class EffectController;
class ForceUpdateController;
class MoneyEffectController;
class MusicManager;
class StartLoading;

// The application root: made by the first scene "LoadingScene", kept for the
// whole run (its object persists across scene loads), holding the services
// and the two cloud-save records. Every scene change goes through LoadScene.
//
// Creation runs the start-up: Init, in its fixed order, then the consent
// decision; the decision starts the ads, the loading screen and the update
// check (InitLoadScene). The steps that belong to subsystems above the shell
// come through StartupHooks.
//
// The service fields are set, and the services of the subsystems above the
// shell installed, by the loading scene's builder, on the root's object or
// its children, so they live exactly as long as the root.
class GameController : public engine::Component {
 public:
  // The fade of every scene change: opacity rises 1.3 per second of game time.
  static constexpr float kFadeSpeed = 1.3f;

  // The live root, or nullptr.
  static GameController* Instance();

  // ---- designer values: the root's services ----
  engine::Ref<MusicManager> musicManager;
  engine::Ref<MoneyEffectController> moneyEffectController;
  engine::Ref<AssetBundleController> assetBundleController;
  engine::Ref<EffectController> effectController;
  engine::Ref<ForceUpdateController> forceUpdateController;
  // The loading screen of the first scene; may be absent.
  engine::Ref<StartLoading> startLoading;
  // The services of the subsystems above the shell (the ads, the login, the
  // tutorials, the pet birds, ... and the two cloud-save records PlayerData
  // and HomeDecorPlayerData, made by Init), each under its own type.
  RootServices services;

  // ---- run time ----
  // Written by each scene root when it starts; nothing reads it.
  SceneType currentScene = SceneType::StartLoading;
  ModeGame modeGame = ModeGame::Campaign;
  // Set by login flows and the decoration scene; the gameplay scene root
  // opens the features hub once when it is set, and clears it.
  bool openFeatureBox = false;

  // The player profile.
  UseProfile useProfile() const { return UseProfile::Current(); }

  // The start-up, in its order (called once, from creation).
  void Init();
  // The consent decision's answer: kept for the run, then InitLoadScene.
  void OnConsentDecided(bool consent);
  // The ads, then the loading screen (when there is one), then the update check.
  void InitLoadScene();

  // A scene change with a fade to black (kFadeSpeed). A request while a fade
  // runs logs "Already Fading" and is covered by the load to come or runs
  // once the fade ends (SceneFader).
  void LoadScene(std::string_view sceneName);

  // The retention counters of the profile, then the analytics user properties.
  static void SetUserProperties();

  // Some pet bird needs care.
  bool isNotificationUI() const;

  // The steps Init and the consent decision ran, in order (the start-up's
  // log of itself).
  const std::vector<std::string>& startupSteps() const { return startupSteps_; }
  bool consentDecided() const { return consentDecided_; }

 protected:
  void OnCreated() override;
  void OnShown() override;
  void OnStarted() override;
  void OnRemoved() override;

 private:
  void Step(const char* name);

  std::vector<std::string> startupSteps_;
  bool consentAsked_ = false;
  bool consentDecided_ = false;
};

}  // namespace shell
