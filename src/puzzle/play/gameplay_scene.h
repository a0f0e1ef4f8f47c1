#pragma once

#include <string>

#include "platform/engine/core/math.h"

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

// Where a branch of one kind seats its birds and what it covers, in the
// branch's own units (its origin at the trunk end, growing along +x): the
// obstacles that close a whole branch are made to it.
struct StandGeometry {
  int capacity = 4;
  float trunkGap = 0;  // from the origin to the first slot's edge
  float spacing = 1;   // between two perches
  float perchY = 0;    // a perched bird's centre over the origin
  float birdScale = 1;  // of the birds on it, so neighbours keep their marks clear
  float woodY = 0;     // the middle of the wood
  float woodStart = 0, woodEnd = 0;  // its ends, past the screen's edge and past the last slot
  engine::Vec2 boxSize, boxOffset;  // the tap area, centred on boxOffset

  float SlotX(int slot) const { return trunkGap + spacing * (static_cast<float>(slot) + 0.5f); }
};
StandGeometry StandGeometryOf(int kind);

// The template of a branch kind and of a bird colour.
std::string StandTemplatePath(int kind);
std::string BirdTemplatePath(int colourId);

}  // namespace puzzle
