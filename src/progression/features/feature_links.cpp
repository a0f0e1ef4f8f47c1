/*
 * Looks up the links an engine holds, so the app and the hub share one set.
 */
#include "progression/features/feature_links.h"

#include "platform/engine/core/engine.h"

namespace progression {

FeatureLinks& FeatureLinks::Of(engine::Engine& engine) { return engine.Extension<FeatureLinks>(); }

FeatureLinks& FeatureLinks::Current() { return Of(engine::Engine::Current()); }

}  // namespace progression
