#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Registers every scene and template of the game with the engine.
void RegisterAll(engine::Engine& engine);
// The scene the game starts in.
std::string FirstScene(engine::Engine& engine);

}  // namespace app
