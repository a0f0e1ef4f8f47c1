#include "app/app_setup.h"

#include "app/feature_wiring.h"
#include "app/loading_scene.h"
#include "economy/skins/skin_catalogues.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "shell/startup/scene_name.h"
#include "shell/popups/shell_templates.h"
#include "shell/startup/startup_templates.h"
#include "minigames/mini_game_controller.h"
#include "online/leader_board_iq_box.h"
#include "progression/progression_setup.h"
#include "puzzle/play/gameplay_scene.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "pvp/pvp_setup.h"

namespace app {

void RegisterAll(engine::Engine& engine) {
  shell::RegisterShellTemplates(engine);
  shell::RegisterStartupTemplates(engine);
  InstallStartupHooks();
  engine::SceneManager& scenes = engine.scenes();
  scenes.Register(std::string(shell::SceneName::LOADING_SCENE), BuildLoadingScene);
  // The start-up always lands in "GamePlay"; until the puzzle registers its
  // scene (after this, replacing this one) it is an empty scene.
  if (!scenes.Has(shell::SceneName::GAME_PLAY)) {
    scenes.Register(std::string(shell::SceneName::GAME_PLAY), BuildEmptyGamePlay);
  }
  scenes.Register("Empty", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
  // The parts other subsystems plug into the gameplay scene, then the scene.
  progression::RegisterProgression(engine);
  pvp::RegisterPvp(engine);
  online::RegisterOnline(engine);
  LinkFeatures(engine);
  minigames::RegisterMiniGames(engine);
  puzzle::RegisterPuzzle(engine);
  puzzle::RegisterTutorialHands(engine);
  // Stored branch-skin and theme ids are checked against the catalogues.
  economy::LinkSkinCataloguesToProfile();
}

std::string FirstScene(engine::Engine& engine) {
  return engine.scenes().Has("LoadingScene") ? "LoadingScene" : "Empty";
}

}  // namespace app
