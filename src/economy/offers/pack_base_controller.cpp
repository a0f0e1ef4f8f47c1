/*
 * Gives the offer schedules their shared popup handling. One handle holds the waiting popup
 * routine, and Init, CheckActive and StartShowPopup each stop it first, so a schedule has at most
 * one waiting. The routine lasts until the root reports no birds in flight, then calls the
 * schedule's own ShowPopup. The seasonal variant also chooses its pack during Init.
 */
#include "economy/offers/pack_base_controller.h"

#include <algorithm>

#include "economy/offers/pack_controller.h"
#include "economy/offers/sale_pack_data_model.h"
#include "shell/profile/use_profile.h"

namespace economy {

void PackBaseController::Init(PackController& root) {
  controller = root.RefAs<PackController>();
  // A routine started in an earlier scene would open its popup over this one.
  StopRoutine(showRoutine_);
}

void PackBaseController::CheckActive() { StopRoutine(showRoutine_); }

void PackBaseController::StartShowPopup() {
  StopRoutine(showRoutine_);
  showRoutine_ = StartRoutine(IEShowPopup());
}

engine::Routine PackBaseController::IEShowPopup() {
  co_await engine::WaitUntil{[this] {
    const PackController* offers = root();
    // With the root gone the test stays false, so the popup keeps waiting instead of opening.
    return offers && !offers->BirdsFlying();
  }};
  ShowPopup();
}

void ConfigSalePackController::Init(PackController& root) {
  PackBaseController::Init(root);
  HandleGetPack();
}

void ConfigSalePackController::CheckAddToShop(std::vector<TypePackIAP>& list) {
  if (!packModel) return;
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.StarterPackIsCompleted() || profile.CurrentLevel() < packModel->LevelUnlock() ||
      packModel->IsPurchased()) {
    return;
  }
  if (std::find(list.begin(), list.end(), packModel->typePackIAP) == list.end()) list.push_back(packModel->typePackIAP);
}

}  // namespace economy
