#pragma once

namespace engine {
class Engine;
}

namespace economy {

// The one builder of every sale-pack box, registered under each box's
// template path ("UI/Popups/PackBoxes/" + box name).
void RegisterPackBoxTemplates(engine::Engine& engine);

}  // namespace economy
