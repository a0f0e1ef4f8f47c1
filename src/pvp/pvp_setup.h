#pragma once

namespace engine {
class Engine;
}

namespace pvp {

// Plugs the combo score and the duel switch into every "GamePlay" scene and
// registers the duels' popup templates ("UI/Popups/SuggetLoginPvPBox").
void RegisterPvp(engine::Engine& engine);

}  // namespace pvp
