/*
 * Keeps track of which sale packs are on offer and connects them to the screens that show them.
 * activeSalePacks is the shared list: SetSaleBanner hands its first entry to the banner, and
 * RemovePack takes a pack out of it and records it as ended. Boxes and the banner are callbacks
 * supplied from outside, so nothing is drawn here.
 */
#include "economy/packs/pack_controller.h"

#include <algorithm>

#include "economy/rewards/gift_type.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "shell/startup/game_controller.h"

namespace economy {

PackController* PackController::Instance() {
  if (shell::GameController* root = shell::GameController::Instance()) {
    if (PackController* packs = root->services.Find<PackController>()) return packs;
  }
  return engine::Engine::Current().FindObjectOfType<PackController>();
}

// A pack that was not on offer is recorded too, and ending one twice keeps its first place: ending
// A, B, A leaves A, B.
void PackController::RemovePack(TypePackIAP type) {
  if (std::find(endedPacks_.begin(), endedPacks_.end(), type) == endedPacks_.end()) endedPacks_.push_back(type);
  activeSalePacks.erase(std::remove(activeSalePacks.begin(), activeSalePacks.end(), type), activeSalePacks.end());
}

const PackController::SaleView* PackController::SaleViewOf(TypePackIAP type) const {
  auto found = saleViews.find(type);
  return found == saleViews.end() ? nullptr : &found->second;
}

bool PackController::OpenPackBox(TypePackIAP type) const {
  auto found = packBoxes.find(type);
  // An entry holding an empty function counts as no box, since calling it would throw.
  if (found == packBoxes.end() || !found->second) {
    engine::Log::Warning("Offers: the pack " + TypePackIAPName(type) + " has no box in this build");
    return false;
  }
  found->second();
  return true;
}

void PackController::SetSaleBanner(std::function<void(std::optional<TypePackIAP>)> show) {
  saleBanner_ = std::move(show);
  // Passing an empty function just takes the earlier banner away.
  if (!saleBanner_) return;
  // The banner shows the pack the offers rotate through; without an offer on
  // it stays hidden.
  if (activeSalePacks.empty()) {
    saleBanner_(std::nullopt);
  } else {
    saleBanner_(activeSalePacks.front());
  }
}

void PackController::EndSaleOffersOf(engine::Engine& engine, TypePackIAP claimed) {
  PackController* packs = Instance();
  if (!packs) return;
  const bool reindeerPart = claimed == TypePackIAP::BirdSkinChristmasReindeerPack ||
                            claimed == TypePackIAP::ThemeChristmasReindeerPack ||
                            claimed == TypePackIAP::BranchChristmasReindeerPack;
  // The owned tests read the profile, so the part just granted counts,
  // whichever of the three was bought last.
  constexpr int kReindeer = static_cast<int>(ThemeType::Reindeer);
  // A claim of another pack stops at reindeerPart without reading ownership. With bird and branch
  // already owned, claiming the theme makes all three tests true and ends the offer.
  if (reindeerPart && BirdSkinDatabase::Of(engine).OwnedBirdSkin(GiftType::BirdSkinChristmasReindeer) &&
      BranchSkinDatabase::Of(engine).OwnedBranchSkin(kReindeer) && ThemeSkinDatabase::Of(engine).OwnedThemeSkin(kReindeer)) {
    packs->RemovePack(TypePackIAP::ChristmasSalePack_3);
  }
}

}  // namespace economy
