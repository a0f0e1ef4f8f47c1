#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Registers every scene and template of the game with the engine.
void RegisterAll(engine::Engine& engine);
// The window's store asks the player to confirm each purchase in the
// shared confirm popup: the product's title and price, Buy and Cancel. A
// popup closed any other way cancels the purchase.
void ConfirmPurchasesInPopups(engine::Engine& engine);
// The scene the game starts in.
std::string FirstScene(engine::Engine& engine);

}  // namespace app
