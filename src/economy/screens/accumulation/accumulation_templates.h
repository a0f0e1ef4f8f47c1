#pragma once

#include "platform/engine/core/math.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace economy {

// The accumulated reward's bar for the win popup's template: the preview
// panel, the percentage and the fill, with its AccumRewardController on the
// returned object (the popup's accumulation panel), under `parent`.
engine::Object* BuildAccumulationBar(engine::Object& parent, engine::Vec2 anchor, engine::Vec2 position);

// The congratulation popup "UI/Popups/RewardCongratulationBox".
void RegisterAccumulationTemplates(engine::Engine& engine);

}  // namespace economy
