#pragma once

#include <string>

#include "puzzle/model/level_config.h"

// The design rules every shipped level keeps, beyond being solvable. They
// are the invariants the game relies on without checking them, plus what
// the designers' validator reports and what fits a portrait phone.
namespace leveltools {

// Most branches one column holds on a portrait screen.
inline constexpr int kMaxStandsPerColumn = 6;

// Empty when the level keeps every rule, else the first rule it breaks.
// Obstacle levels also keep CheckObstacleRules.
std::string CheckDesignRules(const puzzle::LevelConfig& config);

// The rules for obstacles: every record can be set up (ObstacleFault), and
// the designers' validator finds nothing, both in its passes over the file
// (no egg on a bottom bird, no hammer colour hidden in an egg) and in its
// look at the board as the obstacles leave it at the start:
//  - egg: the hidden bird, the birds of its branch and the hammer bird do not
//    share the hammer bird's colour, and the hammer bird is elsewhere;
//  - cage: the key colour is not the caged bird's, no bird of the key bird's
//    colour shares the cage's branch;
//  - prison: at least two keys, not all of one colour, and no prisoner has a
//    key bird's colour;
//  - sleep: no locked bird on the clock bird's branch, no bird of the clock
//    bird's colour below a sleeper, and the clock bird is not of colour 4;
//  - a locked bird (and an egg) is never a branch's bottom bird, nor above
//    birds that all share its colour, on the branches the validator looks at.
// (The validator's last check, that no bird stays locked once every obstacle
// is removed, holds for every record the model sets up: each lock it takes
// has its release.)
std::string CheckObstacleRules(const puzzle::LevelConfig& config);

// The validator's colour-count rule as it reads a file: the expected count
// is 4 unless a bird list of length 4, 5 or 6 says otherwise (the last such
// list wins), and every colour of the level must appear exactly that often.
bool ColourCountsMatch(const puzzle::LevelConfig& config);

}  // namespace leveltools
