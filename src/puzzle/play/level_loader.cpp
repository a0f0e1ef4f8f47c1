/*
 * Turns the player's progress into a level file name and that file into a record. Failures come
 * back as a status without a record, never as a partial one.
 */
#include "puzzle/play/level_loader.h"

#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"

namespace puzzle {

std::string LevelResourceName(bool testFolder, int level) {
  return std::string(testFolder ? "LevelsTest/Level_" : "Levels/Level_") + std::to_string(level);
}

// With 4400 as the limit, level 4401 draws once, then reuses the remembered number until the
// current level becomes 4402.
LevelNumberChoice ChooseLevelNumber(int currentLevel, int currentLevelPlay, int rememberedLevel, int rememberedPlay,
                                    const std::function<int(int, int)>& draw) {
  if (currentLevel <= kMaxLevel) return {currentLevelPlay, false};
  if (rememberedLevel == currentLevel) return {rememberedPlay, false};
  return {draw(kFirstReplayLevel, kMaxLevel), true};
}

LevelLoad LoadLevelConfig(engine::Resources& resources, std::string_view name) {
  LevelLoad load;
  const std::string* text = resources.LoadText(name);
  // The status is still kMissing here, its default, so only the later outcomes set it.
  if (!text) {
    engine::Log::Error(engine::Log::Line("Level file ", name, ": not found"));
    return load;
  }
  LevelParse parse = ParseLevelConfig(*text);
  if (!parse.config) {
    load.status = LevelLoad::Status::kMalformed;
    engine::Log::Error(engine::Log::Line("Level file ", name, ": ", parse.error));
    return load;
  }
  load.status = LevelLoad::Status::kLoaded;
  load.config = std::move(parse.config);
  return load;
}

}  // namespace puzzle
