/*
 * Keeps the list of sale packs on offer and turns the one that is shown. ReLoad binds the scene's
 * parts and, with the switch on, runs InitState, which empties the list, binds the schedules and
 * has CheckSalePack ask them in turn. After that OnFrame drives ChangeCurrentPack, which hands the
 * current pack to the button and the banner. Packs are kept by type and looked up in the sale-pack
 * table when their data is needed. The schedules share hasPackShowed during a check, so the first
 * popup started holds back the others.
 */
#include "economy/offers/pack_controller.h"

#include <algorithm>

#include "economy/offers/big_remove_ads_pack_controller.h"
#include "economy/offers/pack_base_controller.h"
#include "economy/offers/sale_offer_view.h"
#include "economy/offers/sale_pack_data_model.h"
#include "economy/offers/sale_pack_database.h"
#include "economy/offers/seasonal_pack_controllers.h"
#include "economy/offers/starter_pack_controller.h"
#include "economy/offers/week_pack_controllers.h"
#include "economy/rewards/gift_type.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/game_controller.h"

namespace economy {
namespace {

bool SalesOn() { return shell::RemoteConfigController::GetBoolConfig(PackController::kSaleInappKey, true); }

void InitSchedule(const engine::Ref<PackBaseController>& schedule, PackController& root) {
  if (PackBaseController* s = schedule.get()) s->Init(root);
}

void Check(const engine::Ref<PackBaseController>& schedule) {
  if (PackBaseController* s = schedule.get()) s->CheckActive();
}

}  // namespace

PackController* PackController::Instance() {
  if (shell::GameController* root = shell::GameController::Instance()) {
    if (PackController* packs = root->services.Find<PackController>()) return packs;
  }
  return engine::Engine::Current().FindObjectOfType<PackController>();
}

PackController* PackController::AddTo(engine::Object& holder) {
  // The schedules are added before the root, so that their references exist when the callback
  // fills its slots.
  auto* starter = holder.AddComponent<StarterPackController>();
  auto* removeAds = holder.AddComponent<BigRemoveAdsPackController>();
  auto* weekend = holder.AddComponent<WeekendPackController>();
  auto* inWeek = holder.AddComponent<InWeekPackController>();
  auto* halloween = holder.AddComponent<HalloweenPackController>();
  auto* blackFriday = holder.AddComponent<BlackFridayPackController>();
  auto* christmas = holder.AddComponent<ChristmasPackController>();
  return holder.AddComponentWith<PackController>([&](PackController& offers) {
    offers.starterPackController = starter->RefAs<PackBaseController>();
    offers.bigRemoveAdsPackController = removeAds->RefAs<PackBaseController>();
    offers.weekendPackController = weekend->RefAs<PackBaseController>();
    offers.inWeekPackController = inWeek->RefAs<PackBaseController>();
    offers.halloweenPackController = halloween->RefAs<PackBaseController>();
    offers.blackFridayPackController = blackFriday->RefAs<PackBaseController>();
    offers.christmasPackController = christmas->RefAs<PackBaseController>();
  });
}

void PackController::Init() { activeSalePacks.clear(); }

void PackController::ReLoad(OfferScene scene) {
  scene_ = std::move(scene);
  // Called with the sales switched off too: it then hides the scene's button and drops the
  // reference to it.
  SetPackItem(scene_.packItem.get());
  if (SalesOn()) InitState();
}

void PackController::SetPackItem(SaleOfferView* view) {
  if (!SalesOn()) {
    if (view) view->DeactivateBody();
    packItem = {};
    return;
  }
  packItem = view ? view->RefAs<SaleOfferView>() : engine::Ref<SaleOfferView>();
  if (view) view->OnBound();
}

void PackController::SetSaleBanner(SaleOfferView* banner) {
  if (!SalesOn()) {
    if (banner) banner->DeactivateBody();
    return;
  }
  salePackBanner = banner ? banner->RefAs<SaleOfferView>() : engine::Ref<SaleOfferView>();
  if (!banner) return;
  // Hands over the current pack at once, so a banner bound between two turns need not wait for the
  // next one. It gets nullptr when no pack has been chosen yet.
  banner->ChangePack(currentPack ? SalePackDatabase::Of(engine()).GetPack(*currentPack) : nullptr);
}

void PackController::InitState() {
  // A zero timer makes the next ChangeCurrentPack call with a filled list a turn, so the views get
  // a pack on the first frame and not after timeBetweenPacks seconds.
  packTimer = 0;
  activeSalePacks.clear();
  hasPackShowed = false;
  // The seasonal Black Friday and Christmas sales take no part in the check.
  for (const engine::Ref<PackBaseController>* schedule : {&starterPackController, &bigRemoveAdsPackController,
                                                          &weekendPackController, &inWeekPackController,
                                                          &halloweenPackController}) {
    // Binding comes before CheckSalePack, because the schedules reach this list through the root
    // that Init gives them.
    InitSchedule(*schedule, *this);
  }
  CheckSalePack();
  // Read after the check, since it depends on what has just joined the list.
  if (shell::UseProfile::Current().IsRemoveAds() || !activeSalePacks.empty()) {
    if (scene_.hideRemoveAdsButton) scene_.hideRemoveAdsButton();
  }
}

void PackController::CheckSalePack() {
  activeSalePacks.clear();
  Check(starterPackController);
  Check(bigRemoveAdsPackController);
  Check(halloweenPackController);
  // Chosen here as well as at the end, because an open starter offer returns just below. An empty
  // list leaves currentPack as it was.
  if (!activeSalePacks.empty()) currentPack = activeSalePacks.front();
  // Read after the starter's check, which may just have completed it.
  if (!shell::UseProfile::Current().StarterPackIsCompleted()) return;
  Check(weekendPackController);
  Check(inWeekPackController);
  if (!activeSalePacks.empty()) currentPack = activeSalePacks.front();
}

void PackController::ActivatePack(PackBaseController& schedule) {
  const SalePackDataModel* pack = schedule.packModel;
  if (!pack) return;
  // A type may stand in the list only once. The turn finds the current pack by value, so with A,
  // A, B it would step from the first A to the second again and again and never reach B.
  if (!Contains(pack->typePackIAP)) activeSalePacks.push_back(pack->typePackIAP);
  // In this order: the show-again test restarts its delay whenever it says
  // yes, whatever the rest decides.
  if (pack->CheckShowHome() && !hasPackShowed && pack->GetRemainTime() > 0) {
    hasPackShowed = true;
    schedule.StartShowPopup();
  }
  pack->StartActive();
}

void PackController::RemovePack(TypePackIAP type) {
  activeSalePacks.erase(std::remove(activeSalePacks.begin(), activeSalePacks.end(), type), activeSalePacks.end());
  // When the last pack leaves, currentPack keeps its old value; it is the empty list that makes
  // ChangeCurrentPack hide the views.
  if (!activeSalePacks.empty()) currentPack = activeSalePacks.front();
}

void PackController::RemovePlainly(TypePackIAP type) {
  activeSalePacks.erase(std::remove(activeSalePacks.begin(), activeSalePacks.end(), type), activeSalePacks.end());
}

bool PackController::Contains(TypePackIAP type) const {
  return std::find(activeSalePacks.begin(), activeSalePacks.end(), type) != activeSalePacks.end();
}

void PackController::ChangeCurrentPack(double deltaTime) {
  SaleOfferView* button = packItem.get();
  SaleOfferView* banner = salePackBanner.get();
  if (activeSalePacks.empty()) {
    if (button) button->DeactivateBody();
    if (banner) banner->DeactivateBody();
    return;
  }
  const SalePackDatabase& table = SalePackDatabase::Of(engine());
  packTimer -= deltaTime;
  if (packTimer > 0) {
    // An offer that ended since leaves the list; the views keep what they
    // show until the next turn.
    const SalePackDataModel* current = currentPack ? table.GetPack(*currentPack) : nullptr;
    // The removal already makes the first pack left the current one: with A, B, C and A ended, B
    // becomes current while the timer still runs.
    if (currentPack && (!current || !current->IsActivated())) RemovePack(*currentPack);
    return;
  }
  if (currentPack) {
    // RemovePlainly can leave currentPack outside the list; it is then not found, and this turn
    // shows it again. Otherwise the next pack follows, wrapping at the end: with A, B, C, the turn
    // after C goes back to A.
    auto found = std::find(activeSalePacks.begin(), activeSalePacks.end(), *currentPack);
    if (found != activeSalePacks.end()) {
      ++found;
      currentPack = found == activeSalePacks.end() ? activeSalePacks.front() : *found;
    }
  } else {
    currentPack = activeSalePacks.front();
  }
  // Both branches above leave currentPack set, so it can be dereferenced here.
  const SalePackDataModel* shown = table.GetPack(*currentPack);
  if (button) button->ChangePack(shown);
  if (banner) banner->ChangePack(shown);
  // Set to the full span with no overshoot carried over, so a long frame causes one turn and not
  // several: at 1 second left, a 9-second frame takes the timer to -8, turns once and restarts it
  // at 4.
  packTimer = timeBetweenPacks;
}

const SalePackConfig* PackController::SeasonalConfig(TypeConfigSale sale) const {
  const engine::Ref<PackBaseController>* slot = nullptr;
  switch (sale) {
    case TypeConfigSale::Halloween:
      slot = &halloweenPackController;
      break;
    case TypeConfigSale::BlackFriday:
      slot = &blackFridayPackController;
      break;
    case TypeConfigSale::Christmas:
      slot = &christmasPackController;
      break;
  }
  // The slots hold the base type, and the cast picks out a controller that can have a record. An
  // empty slot, a controller of another kind and a sale without a case all end in nullptr.
  auto* seasonal = slot ? dynamic_cast<ConfigSalePackController*>(slot->get()) : nullptr;
  return seasonal ? seasonal->Config() : nullptr;
}

bool PackController::BirdsFlying() const { return !scene_.birdsFlying || scene_.birdsFlying(); }

engine::Object* PackController::PackItemObject() const {
  SaleOfferView* button = packItem.get();
  return button ? &button->object() : nullptr;
}

namespace {
// The engine's extension is asked for by type, so the map is wrapped in a type of its own.
struct PackBoxOpeners {
  std::map<TypePackIAP, std::function<void()>> openers;
};
}  // namespace

std::map<TypePackIAP, std::function<void()>>& PackController::PackBoxes(engine::Engine& engine) {
  return engine.Extension<PackBoxOpeners>().openers;
}

bool PackController::OpenPackBox(TypePackIAP type) const {
  const std::map<TypePackIAP, std::function<void()>>& boxes = PackBoxes(engine());
  auto found = boxes.find(type);
  // An entry holding an empty function counts as no box, since calling it would throw.
  if (found == boxes.end() || !found->second) {
    engine::Log::Warning("Offers: the pack " + TypePackIAPName(type) + " has no box in this build");
    return false;
  }
  found->second();
  return true;
}

void PackController::OnFrame() {
  // Without a live scene button nothing turns, the banner included, and packTimer stands still.
  if (packItem.get()) ChangeCurrentPack(engine().time().deltaTime());
}

void PackController::EndSaleOffersOf(engine::Engine& engine, TypePackIAP claimed) {
  // May be nullptr: the purchases below are still recorded on the packs, and only the removal from
  // the list needs the root.
  PackController* packs = Instance();
  const SalePackDatabase& sales = SalePackDatabase::Of(engine);
  const bool reindeerPart = claimed == TypePackIAP::BirdSkinChristmasReindeerPack ||
                            claimed == TypePackIAP::ThemeChristmasReindeerPack ||
                            claimed == TypePackIAP::BranchChristmasReindeerPack;
  // The owned tests read the profile, so the part just granted counts,
  // whichever of the three was bought last.
  constexpr int kReindeer = static_cast<int>(ThemeType::Reindeer);
  // All three parts must be owned. With the bird and the theme but not the branch, the reindeer
  // offer stays open, and the claimed pack is still handled on its own below.
  if (reindeerPart && BirdSkinDatabase::Of(engine).OwnedBirdSkin(GiftType::BirdSkinChristmasReindeer) &&
      BranchSkinDatabase::Of(engine).OwnedBranchSkin(kReindeer) && ThemeSkinDatabase::Of(engine).OwnedThemeSkin(kReindeer)) {
    if (const SalePackDataModel* reindeer = sales.GetPack(TypePackIAP::ChristmasSalePack_3)) reindeer->CheckPurchased();
    if (packs) packs->RemovePack(TypePackIAP::ChristmasSalePack_3);
  }
  const SalePackDataModel* sale = sales.GetPack(claimed);
  if (!sale) return;
  sale->CheckPurchased();
  // IsPurchased is read after CheckPurchased, which may change it; a pack that still does not
  // count as bought stays on the list.
  if (sale->IsPurchased() && packs) packs->RemovePack(claimed);
}

}  // namespace economy
