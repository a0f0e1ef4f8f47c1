#pragma once

namespace engine {
class Engine;
}

namespace progression {

// Registers the progression's popups (level end, features hub, settings and
// the popups beside them), hands the level-end ones to the puzzle's level
// end, plugs the IQ score into every "GamePlay" scene and puts the features
// hub behind the gameplay screen's features entry. The subsystems built
// later reach the hub and are reached from it through FeatureLinks.
void RegisterProgression(engine::Engine& engine);

}  // namespace progression
