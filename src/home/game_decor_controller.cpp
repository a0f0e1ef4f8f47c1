/*
 * Asks the scene manager whether the decoration scene exists before the GameController instance is
 * told to load it, so an absent scene ends in a warning, not a load request. Without a
 * GameController instance the call does nothing.
 */
#include "home/game_decor_controller.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/game_controller.h"
#include "shell/startup/scene_name.h"

namespace home {

void GameDecorController::OpenHomeDecor(engine::Object* /*from*/) {
  engine::Engine& engine = engine::Engine::Current();
  if (!engine.scenes().Has(shell::SceneName::HOME_SCENE_HOME_DECOR)) {
    engine::Log::Warning(engine::Log::Line("The home scene \"", shell::SceneName::HOME_SCENE_HOME_DECOR,
                                           "\" is not in this build"));
    return;
  }
  if (shell::GameController* root = shell::GameController::Instance()) {
    root->LoadScene(shell::SceneName::HOME_SCENE_HOME_DECOR);
  }
}

}  // namespace home
