/*
 * Gives the gameplay code one place to reach the application root, scene loading, remote settings
 * and log hooks. Calls that depend on the root look it up each time and have a fallback or do
 * nothing without it.
 */
#include "puzzle/play/game_links.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/scene_manager.h"
#include "puzzle/play/game_play_controller.h"
#include "shell/startup/game_controller.h"
#include "shell/remote_config/remote_config_controller.h"

namespace puzzle {

// Needs a running engine: unlike LoadScene, it does not check for one.
LevelLogLinks& LevelLogs() { return engine::Engine::Current().Extension<LevelLogLinks>(); }

// The live scene is asked first, then the root, and with neither the answer is Campaign.
ModeGame CurrentModeGame() {
  // The live gameplay scene knows what it plays, with or without a root.
  if (const GamePlayController* scene = GamePlayController::Instance()) return scene->modeGame;
  const shell::GameController* root = shell::GameController::Instance();
  return root ? root->modeGame : ModeGame::Campaign;
}

void SetCurrentScene(shell::SceneType scene) {
  if (shell::GameController* root = shell::GameController::Instance()) root->currentScene = scene;
}

void LoadScene(std::string_view scene) {
  if (shell::GameController* root = shell::GameController::Instance()) {
    root->LoadScene(scene);
    return;
  }
  // With neither a root nor an engine the request is dropped.
  if (engine::Engine::HasCurrent()) engine::Engine::Current().scenes().LoadScene(scene);
}

bool RemoteBool(std::string_view key, bool callSiteDefault) {
  return shell::RemoteConfigController::GetBoolConfig(key, callSiteDefault);
}

int RemoteInt(std::string_view key, int callSiteDefault) {
  return shell::RemoteConfigController::GetIntConfig(key, callSiteDefault);
}

float RemoteFloat(std::string_view key, float callSiteDefault) {
  return shell::RemoteConfigController::GetFloatConfig(key, callSiteDefault);
}

}  // namespace puzzle
