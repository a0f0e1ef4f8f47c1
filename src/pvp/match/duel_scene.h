#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace pvp {

// The duel's branch and bird templates: the puzzle's, with the duel's
// pooled components.
std::string DuelStandTemplatePath(int kind);
std::string DuelBirdTemplatePath(int colourId);

// Registers "GamePlayPvP1": the puzzle's board in duel mode with the duel
// level, the match controller and the duel screen, and the duel templates.
void RegisterDuelScene(engine::Engine& engine);

}  // namespace pvp
