#pragma once

namespace engine {
class Engine;
}

namespace shell {

// Registers the shell's templates with the engine: the shared popups
// ("UI/Popups/ConfirmBox", "UI/Popups/WaitingBox", "UI/Popups/PopupRewardBase"),
// the reward cells ("UI/Cells/RewardElement", "UI/Cells/RewardIAPElement")
// and the toast view ("UI/Effects/MoneyEffect").
void RegisterShellTemplates(engine::Engine& engine);

}  // namespace shell
