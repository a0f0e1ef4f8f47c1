#include "app/app_setup.h"

#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "shell/shell_templates.h"

namespace app {

void RegisterAll(engine::Engine& engine) {
  shell::RegisterShellTemplates(engine);
  // Until the start-up scene exists the game boots into an empty scene.
  engine.scenes().Register("Empty", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
}

std::string FirstScene(engine::Engine& engine) {
  return engine.scenes().Has("LoadingScene") ? "LoadingScene" : "Empty";
}

}  // namespace app
