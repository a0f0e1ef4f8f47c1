/*
 * Packs the designer's two lists into a level record on Space and logs its text; Create also
 * returns that text, and the record lives only for the call.
 */
#include "devtools/levels/create_level_tool.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"

namespace devtools {

std::string CreateLevelTool::Create() const {
  puzzle::LevelConfig level;
  level.standConfig = standConfig;
  level.extralsConfig = extralConfig;
  std::string text = puzzle::WriteLevelConfig(level);
  engine::Log::Info("json " + text);
  return text;
}

void CreateLevelTool::OnFrame() {
  if (engine().input().GetKeyDown(engine::Key::kSpace)) Create();
}

}  // namespace devtools
