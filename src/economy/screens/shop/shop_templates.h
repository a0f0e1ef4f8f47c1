#pragma once

#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace economy {

// The cells the skins shop builds its lists from.
inline constexpr std::string_view kShopItemTemplate = "UI/Shop/ShopItem";
inline constexpr std::string_view kShopPackItemTemplate = "UI/Shop/ShopPackItem";
// The bird colours that have a preview.
inline constexpr int kPreviewBirds = 10;

// The preview of bird idBird (1 to 10) on a canvas, "UI/SkinPreviews/Bird_3":
// the animation template of every row of the bird-skin catalogue.
std::string BirdPreviewTemplate(int idBird);

// The skins shop "UI/Popups/ShopBox", its cells and the bird previews.
void RegisterShopTemplates(engine::Engine& engine);

}  // namespace economy
