#pragma once

namespace engine {
class Engine;
}

namespace app {

// Scenes that open a popup over a level in play, for screenshots of it:
// "FeatureBoxPreview" (the features hub), "SettingBoxPreview" (the
// settings over the hub) and "WinBoxPreview" (the level in play won). They
// hand over to "GamePlay" at once; "HomeScenePvPPreview" (the duel lobby)
// and "ShopTickitPvPBoxPreview" (its ticket shop) to the real start-up,
// whose root holds the duel entry.
void RegisterPreviewScenes(engine::Engine& engine);

}  // namespace app
