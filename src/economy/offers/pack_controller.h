#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "economy/offers/sale_pack_types.h"
#include "economy/packs/pack_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace economy {

class PackBaseController;
class SaleOfferView;
struct SalePackConfig;
struct SalePackDataModel;

// What a campaign gameplay scene lends the offers at its start: its pack
// button, whether its level has birds in the air (offer popups wait until
// none does) and its remove-ads button, hidden while a sale is on.
struct OfferScene {
  engine::Ref<SaleOfferView> packItem;
  std::function<bool()> birdsFlying;
  std::function<void()> hideRemoveAdsButton;
};

// The root of the timed sale offers, on the application root for the whole
// run, with its schedule controllers beside it. At every campaign
// gameplay-scene start it asks the schedules, in a fixed order, which packs
// are on offer (the starter and remove-ads offers and the Halloween sale,
// then, once the starter offer is completed, the weekend and weekday ones),
// lets at most one offer's popup open, and from then on turns the pack
// shown on the gameplay pack button and the shop's sale banner every
// timeBetweenPacks seconds. The list lives in memory only; everything an
// offer keeps is its pack's stored state. The remote switch
// "on_off_sale_inapp" (default on) turns all of it off. Main thread only.
class PackController : public engine::Component {
 public:
  static constexpr std::string_view kSaleInappKey = "on_off_sale_inapp";

  // The root's controller, or one found in the scene; nullptr without.
  static PackController* Instance();
  // Adds the offers root and its schedule controllers to `holder`.
  static PackController* AddTo(engine::Object& holder);

  // ---- designer values ----
  // Seconds between two turns of the shown pack.
  float timeBetweenPacks = 4;
  engine::Ref<PackBaseController> starterPackController, inWeekPackController, weekendPackController,
      bigRemoveAdsPackController, halloweenPackController, blackFridayPackController, christmasPackController;

  // ---- run time ----
  // An offer popup was started in the current check.
  bool hasPackShowed = false;
  engine::Ref<SaleOfferView> packItem;
  engine::Ref<SaleOfferView> salePackBanner;
  // The packs on offer now, in the order their schedules added them.
  std::vector<TypePackIAP> activeSalePacks;
  std::optional<TypePackIAP> currentPack;
  double packTimer = 0;

  // Start-up (GameController::Init).
  void Init();
  // At every campaign gameplay-scene start, after the new-day reset: binds
  // the scene's parts and, while the switch is on, checks the offers.
  void ReLoad(OfferScene scene);
  void SetPackItem(SaleOfferView* view);
  // The shop's banner: hidden while the switch is off, else shown the
  // current pack.
  void SetSaleBanner(SaleOfferView* banner);
  // The offer check.
  void InitState();
  void CheckSalePack();
  // The common step that puts a schedule's pack on offer: the pack joins
  // the list; when its show-again delay is over (asked first, so a due
  // offer restarts its delay even when another popup already started), no
  // popup has started in this check and time is left, its popup starts;
  // then it is activated.
  void ActivatePack(PackBaseController& schedule);
  // Leaves the list; the current pack moves to the first one left.
  void RemovePack(TypePackIAP type);
  // Leaves the list, the current pack staying as it is (the views may show
  // it until the next scene start).
  void RemovePlainly(TypePackIAP type);
  bool HasPack() const { return !activeSalePacks.empty(); }
  bool Contains(TypePackIAP type) const;
  // One turn of the shown pack (the frame's seconds).
  void ChangeCurrentPack(double deltaTime);
  // Whether the current scene's level has birds in the air (true without a
  // level, so no popup opens outside one).
  bool BirdsFlying() const;
  // The record of a seasonal sale, from its controller; nullptr without one.
  const SalePackConfig* SeasonalConfig(TypeConfigSale sale) const;
  // The scene's pack button, as the object the boxes shrink into.
  engine::Object* PackItemObject() const;

  // How each sale pack's own box opens (its Setup, then Show), by pack: the
  // boxes register theirs with the running engine's game.
  static std::map<TypePackIAP, std::function<void()>>& PackBoxes(engine::Engine& engine);
  // Opens the pack's box; false (and nothing shown) when it has none.
  bool OpenPackBox(TypePackIAP type) const;

  // After a pack was claimed, inside its claim: the last of the three
  // reindeer packs completes the reindeer offer, and a pack that has a sale
  // offer counts the purchase and leaves the offers once bought.
  static void EndSaleOffersOf(engine::Engine& engine, TypePackIAP claimed);

 protected:
  void OnFrame() override;

 private:
  OfferScene scene_;
};

}  // namespace economy
