#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devtools/levels/level_file_passes.h"

namespace engine {
class Engine;
}

namespace devtools {

enum class PlayThrough { kPlacement, kLock };

struct PlayThroughRange {
  PlayThrough kind = PlayThrough::kPlacement;
  int from = 1;
  int to = 1;
};

struct ValidatorRun {
  // The built-in resources (sprites, tables, the level folders).
  std::filesystem::path resourcesDir;
  // The folder whose files are checked, as TestJsonLevel::levelFolder.
  std::string levelFolder = "LevelsTest";
  std::vector<PlayThroughRange> ranges;
  // As TestJsonLevel::stepTimeout.
  double stepTimeout = 60;
  // Registers the game's scenes and templates (the application's
  // registration; this subsystem does not know every part of the game).
  std::function<void(engine::Engine&)> registerGame;
  // Runs after the registration, before the first scene (tests put their
  // levels in place here).
  std::function<void(engine::Engine&)> prepare;
};

struct ValidatorReport {
  std::vector<LevelFinding> findings;
  int levelsBuilt = 0;
  // Empty when every play-through ran to its end.
  std::string error;
};

// Runs the play-throughs, one after the other, in a headless engine of their
// own: a preference store in memory, an offline device whose data folder is
// a temporary one removed afterwards. The player's profile and files are
// never touched. Main thread; the caller's engine (if any) is the current one
// again when this returns.
ValidatorReport RunPlayThroughs(const ValidatorRun& run);

// The test scene's name in that engine.
inline constexpr const char* kLevelTestScene = "LevelTest";

}  // namespace devtools
