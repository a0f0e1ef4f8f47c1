#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "economy/packs/pack_types.h"
#include "platform/engine/component.h"

namespace engine {
class Engine;
}

namespace economy {

// The root of the timed sale offers, on the application root for the whole
// run. The offers' own table, schedule, button and popups are not in this
// build yet, so no offer comes on by itself; what the packs, the shop and the
// gameplay screen ask of it already has its place here.
class PackController : public engine::Component {
 public:
  // The root's controller, or one found in the scene; nullptr without.
  static PackController* Instance();

  // Start-up (GameController::Init).
  void Init() {}
  // At every campaign gameplay-scene start, after the new-day check: binds
  // the screen's pack button and checks the offers (none yet).
  void ReLoad() {}
  // The timed sale packs on offer now, in the order the shop lists them.
  std::vector<TypePackIAP> activeSalePacks;
  // Some timed sale pack is on offer now.
  bool HasPack() const { return !activeSalePacks.empty(); }
  bool HasActiveSalePack() const { return HasPack(); }

  // What a sale pack's cell shows of its offer: a pack bought several times
  // counts its purchases left, and a pack governed by a remote record shows
  // no struck-through price. Kept by the offers' table.
  struct SaleView {
    bool buyMany = false;
    int buyTimes = 0;
    int remainPurchase = 0;
    // Governed by a remote record (the seasonal offers).
    bool config = false;
  };
  std::map<TypePackIAP, SaleView> saleViews;
  // The pack's offer, or nullptr when it is no sale pack.
  const SaleView* SaleViewOf(TypePackIAP type) const;
  // The starter offer's pack, when it is still open to this player and goes
  // first on the shop's Pack tab.
  std::optional<TypePackIAP> StarterPackForShop() const { return std::nullopt; }
  // A sale pack's own box, by kind; the offer boxes register theirs.
  std::map<TypePackIAP, std::function<void()>> packBoxes;
  // Opens the pack's box; false (and nothing shown) when it has none.
  bool OpenPackBox(TypePackIAP type) const;
  // The shop's sale banner: called now, and again whenever the pack it should
  // show changes, with that pack or nothing (the banner hides). Replaces the
  // banner before.
  void SetSaleBanner(std::function<void(std::optional<TypePackIAP>)> show);
  // Ends an offer: it leaves the rotation and its popup stops coming.
  void RemovePack(TypePackIAP type);
  // The offers ended in this run, in order.
  const std::vector<TypePackIAP>& endedPacks() const { return endedPacks_; }

  // After a pack was claimed: the last of the three reindeer packs ends the
  // reindeer offer, and a pack that has a sale offer ends it once bought.
  static void EndSaleOffersOf(engine::Engine& engine, TypePackIAP claimed);

 private:
  std::vector<TypePackIAP> endedPacks_;
  std::function<void(std::optional<TypePackIAP>)> saleBanner_;
};

}  // namespace economy
