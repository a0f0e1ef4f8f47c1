/*
 * Each part passes its own engine and image references to the shared sale_pictures functions, so
 * the banner and the offer box draw alike.
 */
#include "economy/screens/offers/sale_banner_parts.h"

#include "shell/core/event_dispatcher.h"

namespace economy {

void SaleWeekend1Banner::ShowRandomBirds() { sale_pictures::ShowRandomBirds(engine(), skins); }

void SaleWeekend2Banner::ShowRandomBranchTheme() { sale_pictures::ShowRandomBranchTheme(engine(), images); }

void SetSkinBanner::ChangeIcon() { sale_pictures::ChangeIcon(engine(), images); }

void SetSkinBanner::OnShown() {
  ChangeIcon();
  // Purchases made while hidden need no listener, because OnShown redraws first.
  purchases_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                                   {this, &SetSkinBanner::ChangeIcon});
}

}  // namespace economy
