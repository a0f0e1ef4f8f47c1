/*
 * Offers the starter pack from its unlock level until it is bought or its time ends. Completion is
 * a separate profile flag, set here on a purchase and by SalePackDataModel::CheckEndSale on
 * expiry; once set, neither CheckActive nor CheckAddToShop offers the pack again.
 */
#include "economy/offers/starter_pack_controller.h"

#include <algorithm>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/use_profile.h"

namespace economy {

void StarterPackController::Init(PackController& offers) {
  PackBaseController::Init(offers);
  HandleGetPack();
}

void StarterPackController::HandleGetPack() {
  packModel = SalePackDatabase::Of(engine()).GetPack(TypePackIAP::StarterPack);
}

void StarterPackController::CheckActive() {
  PackBaseController::CheckActive();
  PackController* offers = root();
  if (!packModel || !offers) return;
  shell::UseProfile profile = shell::UseProfile::Current();
  // Purchase is tested before completion and level, so a bought pack still reaches the removal
  // from the active list; the completed test further down would return without it.
  if (packModel->IsPurchased()) {
    profile.SetStarterPackIsCompleted(true);
    if (offers->Contains(packModel->typePackIAP)) offers->RemovePack(packModel->typePackIAP);
    return;
  }
  if (profile.StarterPackIsCompleted() || profile.CurrentLevel() < packModel->LevelUnlock()) return;
  // No test of the time left: an expired offer not yet ended is listed, opens
  // no popup, and the first countdown that shows it ends it.
  offers->ActivatePack(*this);
}

void StarterPackController::CheckAddToShop(std::vector<TypePackIAP>& list) {
  if (!packModel) return;
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.StarterPackIsCompleted() || profile.CurrentLevel() < packModel->LevelUnlock() ||
      packModel->IsPurchased()) {
    return;
  }
  // The search keeps the pack from appearing twice when the caller's list already holds it.
  if (std::find(list.begin(), list.end(), packModel->typePackIAP) == list.end()) list.push_back(packModel->typePackIAP);
}

void StarterPackController::ShowPopup() {
  if (PackController* offers = root()) offers->OpenPackBox(TypePackIAP::StarterPack);
}

}  // namespace economy
