#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/math.h"

#include "puzzle/play/gameplay_parts.h"
#include "shell/startup/scene_name.h"

namespace engine {
class Engine;
class Object;
}

namespace puzzle {

// Registers the puzzle with an engine: the "GamePlay" scene (replacing any
// earlier builder of that name), the dormant menu "HomeScene", the branch
// templates "Stands/Slot_4" to "Stands/Slot_8", one bird template per colour
// "Birds/Bird_1" onwards, the board's sprites, and a tap locator that taps a
// branch in the middle of its hit area.
void RegisterPuzzle(engine::Engine& engine);

class BirdBase;
class Level;
class StandingBase;

// What differs between the gameplay scenes on the puzzle's board: the game
// the scene plays, the level it runs (the campaign's when unset) and the
// scene's own parts, added after the registered ones.
struct GamePlaySceneKind {
  shell::ModeGame mode = shell::ModeGame::Campaign;
  std::function<Level*(engine::Object& root)> addLevel;
  // After the board has wired the level (its templates, columns, birds).
  std::function<void(Level&)> configureLevel;
  GamePlayPartBuilder addParts;
};
// The board, the level, undo, obstacles, skins and tutorial, and the root;
// the campaign also gets its screen. For subsystems that build a gameplay
// scene of their own.
void BuildGamePlayScene(engine::Engine& engine, const GamePlaySceneKind& kind);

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

// The objects of a branch or bird template with the component `make` adds
// (the puzzle's own when unset), for subsystems whose boards use their own.
using StandMaker = std::function<StandingBase*(engine::Object& root)>;
using BirdMaker = std::function<BirdBase*(engine::Object& root)>;
engine::Object* BuildStandObject(engine::Engine& engine, engine::Object* parent, int kind, const StandMaker& make);
engine::Object* BuildBirdObject(engine::Engine& engine, engine::Object* parent, int colourId, const BirdMaker& make);

// The template of a branch kind and of a bird colour.
std::string StandTemplatePath(int kind);
std::string BirdTemplatePath(int colourId);

}  // namespace puzzle
