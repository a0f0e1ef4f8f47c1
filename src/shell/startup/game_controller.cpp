/*
 * Runs the start-up of the application root and carries its scene changes. Creation registers the
 * root and runs Init; the first show asks for consent, and the answer leads through
 * OnConsentDecided to InitLoadScene. Steps owned by other subsystems are called through
 * StartupHooks and may be absent, so each is tested before it runs. Steps that ran are recorded in
 * startupSteps_ in order.
 */
#include "shell/startup/game_controller.h"

#include <chrono>

#include "platform/device/device.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/asset_bundle_database.h"
#include "shell/startup/force_update_controller.h"
#include "shell/startup/music_manager.h"
#include "shell/startup/scene_fader.h"
#include "shell/startup/start_loading.h"
#include "shell/startup/startup_hooks.h"
#include "shell/profile/time_manager.h"

namespace shell {
namespace {

using engine::Log;
using Slot = engine::InstanceSlot<GameController>;

// Runs a step that belongs to a subsystem above the shell, when this build
// has it; true when it ran.
bool RunHook(const StartupHooks::RootStep& hook, GameController& root) {
  if (!hook) return false;
  hook(root);
  return true;
}

}  // namespace

// A root already marked as removed counts as none, even while the slot still refers to it.
GameController* GameController::Instance() {
  GameController* root = Slot::Current();
  return root && !root->removed() ? root : nullptr;
}

void GameController::OnCreated() {
  // Registered before Init, so start-up hooks that ask for Instance() already find this root.
  Slot::Of(engine()) = RefAs<GameController>();
  if (!object().parent()) object().DontDestroyOnLoad();
  Init();
}

void GameController::OnShown() {
  // The consent step runs routines on the root, which it can do only once
  // the root is shown: right after its creation.
  if (consentAsked_) return;
  // Set before asking, because the object can be shown again and consent must be requested once.
  consentAsked_ = true;
  auto& ask = StartupHooks::Get().showConsentForm;
  // Recorded ahead of the request, since the answer may come at once and add the later steps. It
  // is recorded even when no consent hook is set.
  Step("NorloUMP.ShowConsentForm");
  // Without a consent hook the answer is taken as yes; otherwise the loading screen and the update
  // check would not start.
  if (!ask) {
    OnConsentDecided(true);
    return;
  }
  // The answer may come after the root is gone, so it goes through a reference that is checked
  // first.
  ask(*this, [root = RefAs<GameController>()](bool consent) {
    if (GameController* live = root.get()) live->OnConsentDecided(consent);
  });
}

void GameController::OnStarted() {
  if (MusicManager* music = musicManager.get()) music->PlayBGMusic();
}

void GameController::OnRemoved() {
  Slot::Release(engine(), this);
}

void GameController::Step(const char* name) { startupSteps_.emplace_back(name); }

void GameController::Init() {
  StartupHooks& hooks = StartupHooks::Get();
  UseProfile profile = UseProfile::Current();
  std::vector<std::string> missing;
  // Files each step under exactly one list: startupSteps_ when it ran, missing when its hook is
  // not set.
  auto hook = [&](const StartupHooks::RootStep& step, const char* name) {
    if (RunHook(step, *this)) {
      Step(name);
    } else {
      missing.emplace_back(name);
    }
  };

  hook(hooks.dataContainInit, "DataContain.Init");
  hook(hooks.vantrelMainInit, "VantrelMain.Init");
  UseProfile::NumberOfAdsInPlay() = 0;
  Step("NumberOfAdsInPlay");
  hook(hooks.createCloudRecords, "PlayerData+HomeDecorPlayerData");
  hook(hooks.notificationControllerInit, "NotificationController.Init");
  // The level to play restarts from the saved current level on each launch.
  profile.SetCurrentLevelPlay(profile.CurrentLevel());
  Step("CurrentLevelPlay");
  if (MusicManager* music = musicManager.get()) {
    music->Init();
    Step("MusicManager.Init");
  } else {
    missing.emplace_back("MusicManager.Init");
  }
  hook(hooks.packControllerInit, "PackController.Init");
  if (AssetBundleController* packs = assetBundleController.get()) {
    packs->Init(AssetBundleDatabase::Load(engine().resources()).allData);
    Step("AssetBundleController.Init");
  } else {
    missing.emplace_back("AssetBundleController.Init");
  }
  hook(hooks.loginControllerInit, "LoginController.Init");
  hook(hooks.tutorialManagerInit, "TutorialManager.Init");
  device::Device& device = device::Device::Of(engine());
  device.SetHapticsEnabled(profile.OnVibration());
  Step("Haptics");
  device.SetScreenNeverSleeps(true);
  Step("ScreenNeverSleeps");
  hook(hooks.birdHomeDecorControllerInit, "BirdHomeDecorController.Init");

  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    Log::Info(Log::Line("Start-up steps not in this build: ", names));
  }
}

void GameController::OnConsentDecided(bool consent) {
  if (consentDecided_) {
    Log::Warning("The consent decision answered twice; the first answer stands");
    return;
  }
  // Set before InitLoadScene, so a second answer arriving during it is refused and the ads are not
  // started twice.
  consentDecided_ = true;
  // Both profile values are written before InitLoadScene, so the ads hook can already read the
  // decision.
  UseProfile::GDPRContentValue() = consent;
  UseProfile::IsChoicePrivacy() = true;
  InitLoadScene();
}

// The steps absent here are not logged, because Init has already written its list of missing ones.
void GameController::InitLoadScene() {
  if (RunHook(StartupHooks::Get().admobAdsInit, *this)) Step("AdmobAds.Init");
  if (StartLoading* loading = startLoading.get()) {
    loading->Init();
    Step("StartLoading.Init");
  }
  if (ForceUpdateController* update = forceUpdateController.get()) {
    update->Init();
    Step("ForceUpdateController.Init");
  }
}

// At 1.3 per second, opacity goes from 0 to 1 in about 0.77 seconds.
void GameController::LoadScene(std::string_view sceneName) {
  SceneFader::Fade(sceneName, engine::Color::Black(), kFadeSpeed);
}

void GameController::SetUserProperties() {
  UseProfile profile = UseProfile::Current();
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  // Both dates are set to now on a first run, so the code below finds 0 days of retention and no
  // new day.
  if (profile.IsFirstTimeInstall()) {
    profile.SetFirstTimeOpenGame(now);
    profile.SetLastTimeOpenGame(now);
    profile.SetIsFirstTimeInstall(false);
  }
  // Whole 24-hour periods since the first opening, rounded down: 47 hours give 1.
  const int64_t days = (now - profile.FirstTimeOpenGame()).count() / device::DateTime::kTicksPerDay;
  profile.SetRetentionD(static_cast<int>(days));
  const device::DateTime today = TimeManager::ParseTimeStartDay(now);
  const device::DateTime lastDay = TimeManager::ParseTimeStartDay(profile.LastTimeOpenGame());
  // Compares calendar days, not elapsed time: last opened at 23:50 and now 00:10 counts as a new
  // day although only 20 minutes passed. Further calls on the same day change nothing, and a gap
  // of several days adds one to DaysPlayed.
  if (today >= lastDay.AddDays(1)) {
    profile.SetLastTimeOpenGame(now);
    profile.SetDaysPlayed(profile.DaysPlayed() + 1);
  }
  // Runs last, so the hook sees the updated counters.
  if (auto& analytics = StartupHooks::Get().setAnalyticsUserProperties) analytics();
}

// False when no hook is set.
bool GameController::isNotificationUI() const {
  auto& test = StartupHooks::Get().isNotificationUI;
  return test && test();
}

}  // namespace shell
