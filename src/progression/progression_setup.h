#pragma once

namespace engine {
class Engine;
}

namespace progression {

// Registers the level-end popups ("UI/Popups/WinBox", "UI/Popups/LoseBox",
// "UI/Popups/RateGameBox", "UI/Popups/RateGameFeatureBox"), hands them to the
// puzzle's level end, and plugs the IQ score into every "GamePlay" scene.
void RegisterProgression(engine::Engine& engine);

}  // namespace progression
