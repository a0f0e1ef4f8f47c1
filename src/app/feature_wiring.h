#pragma once

namespace engine {
class Engine;
}

namespace app {

// Links the features hub and the settings to the duels, the backend and home
// decoration, and the IQ ranking back to the hub: those subsystems may not
// include one another, so the app, which sees them all, joins them.
void LinkFeatures(engine::Engine& engine);
// Links the level-end popups to the backend (login, the players around) and
// to the home's pet-bird catalogue and pieces; the achievements to the
// home's decor catalogue.
void LinkLevelEnd(engine::Engine& engine);
// Gives the local social network (a run without a server) its people in
// the embedded backend.
void LinkSocialStandIn(engine::Engine& engine);

}  // namespace app
