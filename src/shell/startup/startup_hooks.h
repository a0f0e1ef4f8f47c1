#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/core/engine.h"

namespace shell {

class GameController;

// The start-up steps that belong to the subsystems built on top of the shell.
// The shell fixes when each one runs (GameController::Init, the consent step,
// the platform start); the application fills them in before the first scene
// (app::RegisterAll), since only it sees every subsystem. A step left empty
// is skipped: its subsystem is not part of this build.
//
// One set per engine, set and read on the main thread.
struct StartupHooks {
  using RootStep = std::function<void(GameController&)>;

  // GameController::Init, in its order.
  RootStep dataContainInit;             // the designer tables
  RootStep vantrelMainInit;             // the publisher SDK
  RootStep createCloudRecords;          // PlayerData, then HomeDecorPlayerData
  RootStep notificationControllerInit;  // pet-bird notifications
  RootStep packControllerInit;          // the offer packs
  RootStep loginControllerInit;         // the backend login, which runs on in the background
  RootStep tutorialManagerInit;         // the feature tutorial flags
  RootStep birdHomeDecorControllerInit; // the pet-bird registry

  // The consent decision: calls `answer` exactly once. Empty: the answer is
  // yes at once.
  std::function<void(GameController&, std::function<void(bool)> answer)> showConsentForm;
  // The ads, started after the consent decision.
  RootStep admobAdsInit;

  // The analytics platform is up (releases what waits for analytics).
  std::function<void()> analyticsInitialized;
  // The analytics user properties of the retention counters.
  std::function<void()> setAnalyticsUserProperties;
  // The push token for the attribution service's uninstall tracking.
  std::function<void(std::string_view token)> uninstallToken;

  // Some pet bird needs care (red dots of the features button).
  std::function<bool()> isNotificationUI;

  // The running engine's set.
  static StartupHooks& Get() { return engine::Engine::Current().Extension<StartupHooks>(); }
};

}  // namespace shell
