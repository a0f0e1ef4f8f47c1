#pragma once

namespace engine {
class Engine;
}

namespace app {

// "DevScene": one of each UI widget, skeletons playing their animations and a
// recycled list of 1,000 rows, laid out as a game screen. For developers, and
// for the screenshot smoke test.
void RegisterDevScene(engine::Engine& engine);

}  // namespace app
