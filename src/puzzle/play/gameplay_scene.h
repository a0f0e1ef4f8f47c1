#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace puzzle {

// Registers the puzzle with an engine: the "GamePlay" scene (replacing any
// earlier builder of that name), the dormant menu "HomeScene", the branch
// templates "Stands/Slot_4" to "Stands/Slot_8", one bird template per colour
// "Birds/Bird_1" onwards, the board's sprites, and a tap locator that taps a
// branch in the middle of its hit area.
void RegisterPuzzle(engine::Engine& engine);

// The template of a branch kind and of a bird colour.
std::string StandTemplatePath(int kind);
std::string BirdTemplatePath(int colourId);

}  // namespace puzzle
