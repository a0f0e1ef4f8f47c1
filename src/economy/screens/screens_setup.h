#pragma once

namespace engine {
class Engine;
}

namespace economy {

// The economy's screens over the gameplay scene: the skins shop (behind the
// gameplay screen's shop button), its cells and previews, the win popup's
// accumulated skin reward and its congratulation popup.
void RegisterEconomyScreens(engine::Engine& engine);

}  // namespace economy
