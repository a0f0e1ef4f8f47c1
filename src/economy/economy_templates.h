#pragma once

namespace engine {
class Engine;
}

namespace economy {

// Registers the economy's templates with the engine: the pack reward popup
// "UI/Popups/RewardIAPBox" and the currency shop "UI/Popups/CurrencyShopBox".
void RegisterEconomyTemplates(engine::Engine& engine);

}  // namespace economy
