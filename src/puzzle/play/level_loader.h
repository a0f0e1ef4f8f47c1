#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/model/level_config.h"

namespace engine {
class Resources;
}

namespace puzzle {

// Campaign levels run from 1 to kMaxLevel; past it the game replays a level
// drawn from kFirstReplayLevel to kMaxLevel - 1.
inline constexpr int kMaxLevel = 4400;
inline constexpr int kFirstReplayLevel = 2000;

// "LevelsTest/Level_12" (the test folder, the remote default) or "Levels/Level_12".
std::string LevelResourceName(bool testFolder, int level);

struct LevelNumberChoice {
  int number = 1;
  // A new level was drawn: the caller remembers `number` as the level played
  // for its current level, and the current level as the one it was drawn for.
  bool drawn = false;
};

// Which file the current level plays. Up to kMaxLevel it is the profile's
// level to play; above, the level drawn for this current level, or a new draw
// when the remembered one belongs to another current level. `draw(min, max)`
// answers a whole number in [min, max).
LevelNumberChoice ChooseLevelNumber(int currentLevel, int currentLevelPlay, int rememberedLevel, int rememberedPlay,
                                    const std::function<int(int, int)>& draw);

struct LevelLoad {
  enum class Status { kLoaded, kMissing, kMalformed };
  Status status = Status::kMissing;
  std::optional<LevelConfig> config;
};

// The level record of a built-in text resource. A missing resource or a text
// that is no level record gives no record and logs one line naming the
// resource and why.
LevelLoad LoadLevelConfig(engine::Resources& resources, std::string_view name);

}  // namespace puzzle
