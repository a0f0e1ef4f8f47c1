#pragma once

namespace engine {
class Engine;
}

namespace app {

// The first scene: the loading screen and the application root with every
// service of the run.
void BuildLoadingScene(engine::Engine& engine);
// Fills the start-up steps that belong to the subsystems above the shell.
void InstallStartupHooks();
// What the gameplay scene is until the puzzle's own scene is registered:
// a camera and nothing to play.
void BuildEmptyGamePlay(engine::Engine& engine);

}  // namespace app
