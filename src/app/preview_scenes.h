#pragma once

namespace engine {
class Engine;
}

namespace app {

// Scenes that open a popup over a level in play, for screenshots of it:
// "FeatureBoxPreview" (the features hub) and "SettingBoxPreview" (the
// settings over the hub). They hand over to "GamePlay" at once.
void RegisterPreviewScenes(engine::Engine& engine);

}  // namespace app
