#pragma once

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace shell {

class MusicManager;

// The start-up's own template: "UI/Popups/ForceUpdateBox".
void RegisterStartupTemplates(engine::Engine& engine);

// The loading screen of "LoadingScene": the game's name, a progress bar and
// the loading text, with its StartLoading. Lives with the scene.
engine::Object* BuildLoadingScreen(engine::Engine& engine);

// The audio service on the root: its three sources on children of `root`
// and the designer table of named sounds.
MusicManager* AddMusicManager(engine::Object& root);

}  // namespace shell
