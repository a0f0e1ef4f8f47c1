/*
 * A buy cell for one pack: it finds the pack's row by typePack, shows the store's price, refreshes
 * it when the language changes, and hands a click to the store controller.
 */
#include "economy/packs/iap_item.h"

#include "economy/packs/iap_pack.h"
#include "economy/store/iap_controller.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace economy {

void IAPItem::OnStarted() {
  if (ui::Button* button = btBuy.get()) {
    // The handler goes through a ref, so a click after the cell is gone does nothing.
    Keep(button->onClick.AddListener([ref = RefAs<IAPItem>()] {
      if (IAPItem* live = ref.get()) live->OnClickBuy();
    }));
  }
  // A cell may go before its scene (and the bus with it): it stops listening.
  Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::CHANGE_LANGUAGE,
                                                           {this, &IAPItem::OnChangeLanguage}));
}

void IAPItem::UpdateUI() {
  // A row once found is kept; a miss is looked up again on the next call. GetPack searches the
  // store list only.
  if (!IAPpack) IAPpack = IAPDatabase::Of(engine()).GetPack(typePack);
  if (!IAPpack || IAPpack->typeBuy != TypeBuy::Inapp) return;
  IapController* iap = IapController::Instance();
  if (ui::Text* price = txtPriceInapp.get(); price && iap) price->SetText(iap->GetPrice(IAPpack->ProductID()));
}

void IAPItem::OnClickBuy() {
  if (!IAPpack) IAPpack = IAPDatabase::Of(engine()).GetPack(typePack);
  IapController* iap = IapController::Instance();
  if (!IAPpack || !iap) return;
  if (IAPpack->typeBuy != TypeBuy::Inapp) {
    iap->BuyProductNotInapp(typePack, true);
  } else {
    iap->BuyProductId(IAPpack->ProductID());
  }
}

}  // namespace economy
