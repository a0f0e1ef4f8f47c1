#pragma once

#include <string>

#include "puzzle/level_config.h"

// The design rules every shipped level keeps, beyond being solvable. They
// are the invariants the game relies on without checking them, plus what
// the designers' validator reports and what fits a portrait phone.
namespace leveltools {

// Most branches one column holds on a portrait screen.
inline constexpr int kMaxStandsPerColumn = 6;

// Empty when the level keeps every rule, else the first rule it breaks.
std::string CheckDesignRules(const puzzle::LevelConfig& config);

// The validator's colour-count rule as it reads a file: the expected count
// is 4 unless a bird list of length 4, 5 or 6 says otherwise (the last such
// list wins), and every colour of the level must appear exactly that often.
bool ColourCountsMatch(const puzzle::LevelConfig& config);

}  // namespace leveltools
