#include "economy/packs/pack_controller.h"

#include <algorithm>

#include "economy/rewards/gift_type.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/engine.h"
#include "shell/startup/game_controller.h"

namespace economy {

PackController* PackController::Instance() {
  if (shell::GameController* root = shell::GameController::Instance()) {
    if (PackController* packs = root->services.Find<PackController>()) return packs;
  }
  return engine::Engine::Current().FindObjectOfType<PackController>();
}

void PackController::RemovePack(TypePackIAP type) {
  if (std::find(endedPacks_.begin(), endedPacks_.end(), type) == endedPacks_.end()) endedPacks_.push_back(type);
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
  if (reindeerPart && BirdSkinDatabase::Of(engine).OwnedBirdSkin(GiftType::BirdSkinChristmasReindeer) &&
      BranchSkinDatabase::Of(engine).OwnedBranchSkin(kReindeer) && ThemeSkinDatabase::Of(engine).OwnedThemeSkin(kReindeer)) {
    packs->RemovePack(TypePackIAP::ChristmasSalePack_3);
  }
}

}  // namespace economy
