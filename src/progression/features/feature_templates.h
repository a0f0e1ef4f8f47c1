#pragma once

namespace engine {
class Engine;
}

namespace progression {

// The features hub's template, "UI/Popups/FeatureBox".
void RegisterFeatureTemplates(engine::Engine& engine);

}  // namespace progression
