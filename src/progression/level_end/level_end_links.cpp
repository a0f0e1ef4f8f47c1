/*
 * Finds the links kept as an extension of the given engine, or of the current one.
 */
#include "progression/level_end/level_end_links.h"

#include "platform/engine/core/engine.h"

namespace progression {

LevelEndLinks& LevelEndLinks::Of(engine::Engine& engine) { return engine.Extension<LevelEndLinks>(); }

LevelEndLinks& LevelEndLinks::Current() { return Of(engine::Engine::Current()); }

}  // namespace progression
