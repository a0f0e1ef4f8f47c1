/*
 * Gathers the registration of the economy's screen templates in one call and installs the openShop
 * entry, through which the puzzle screens can open the shop.
 */
#include "economy/screens/screens_setup.h"

#include "economy/screens/accumulation/accumulation_templates.h"
#include "economy/screens/offers/pack_box.h"
#include "economy/screens/offers/sale_banner_templates.h"
#include "economy/screens/shop/shop_box.h"
#include "economy/screens/shop/shop_templates.h"
#include "puzzle/screen/game_scene.h"

namespace economy {

void RegisterEconomyScreens(engine::Engine& engine) {
  RegisterShopTemplates(engine);
  RegisterAccumulationTemplates(engine);
  RegisterPackBoxes(engine);
  RegisterSaleBannerTemplates(engine);
  puzzle::ScreenEntries().openShop = [] {
    // Setup can return null, and then nothing opens.
    if (ShopBox* box = ShopBox::Setup(true)) box->Show();
  };
}

}  // namespace economy
