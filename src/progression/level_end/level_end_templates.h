#pragma once

namespace engine {
class Engine;
}

namespace progression {

// The level-end popups' templates: "UI/Popups/WinBox", "UI/Popups/LoseBox",
// "UI/Popups/RateGameBox", "UI/Popups/RateGameFeatureBox".
void RegisterLevelEndTemplates(engine::Engine& engine);
// Plugs the level's IQ score into every "GamePlay" scene.
void PlugIQScorePart();

}  // namespace progression
