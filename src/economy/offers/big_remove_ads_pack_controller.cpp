/*
 * Decides whether the remove-ads pack goes on offer: CheckActive weighs the player's level, the
 * purchase state and the counts of ads seen, then either takes the pack off the offers' list or
 * adds it and starts its popup. LoadPack runs both inside that check and on the purchase event, so
 * a purchase made during a scene also clears the offer. Init has to come first, since it binds the
 * root and chooses packModel; lacking either, the check only ends a waiting popup.
 */
#include "economy/offers/big_remove_ads_pack_controller.h"

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "platform/engine/core/engine.h"
#include "shell/core/event_dispatcher.h"
#include "shell/profile/use_profile.h"

namespace economy {
void BigRemoveAdsPackController::Init(PackController& offers) {
  PackBaseController::Init(offers);
  HandleGetPack();
  purchases_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::BUY_PRODUCT_SUCCESS,
                                                                   {this, &BigRemoveAdsPackController::LoadPack});
}

void BigRemoveAdsPackController::HandleGetPack() {
  packModel = SalePackDatabase::Of(engine()).GetPack(TypePackIAP::BigRemoveAdsPack);
}

void BigRemoveAdsPackController::CheckActive() {
  PackBaseController::CheckActive();
  PackController* offers = root();
  if (!packModel || !offers) return;
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.CurrentLevel() < packModel->LevelUnlock()) return;
  // Runs before the purchase test, so that ads removed through another pack already count here as
  // bought.
  LoadPack();
  if (packModel->IsPurchased()) {
    offers->RemovePlainly(packModel->typePackIAP);
    return;
  }
  const bool manyAds = profile.NumberOfAdsInDay() > kAdsInDay || shell::UseProfile::NumberOfAdsInPlay() > kAdsInPlay;
  const bool activated = packModel->IsActivated();
  // Passes in two cases: too many ads and not yet activated, or activated with time left. Five ads
  // today start the offer, while four today and two in this run do not; once it is activated the
  // counts no longer matter.
  if (!(manyAds && !activated) && !(activated && packModel->GetRemainTime() > 0)) return;
  if (!offers->Contains(packModel->typePackIAP)) offers->activeSalePacks.push_back(packModel->typePackIAP);
  // Unlike the common step, no test of the time left before the popup.
  if (packModel->CheckShowHome() && !offers->hasPackShowed) {
    offers->hasPackShowed = true;
    StartShowPopup();
  }
  packModel->StartActive();
}

void BigRemoveAdsPackController::ShowPopup() {
  if (PackController* offers = root()) offers->OpenPackBox(TypePackIAP::BigRemoveAdsPack);
}

void BigRemoveAdsPackController::LoadPack() {
  // The handler is not told what was bought, so the profile's flag decides.
  if (!packModel || !shell::UseProfile::Current().IsRemoveAds()) return;
  packModel->SetIsPurchased(true);
  if (PackController* offers = root()) offers->RemovePlainly(packModel->typePackIAP);
}

}  // namespace economy
