#pragma once

#include <vector>

#include "economy/packs/pack_types.h"
#include "platform/engine/component.h"

namespace engine {
class Engine;
}

namespace economy {

// The root of the timed sale offers, on the application root for the whole
// run. The offers' own table, schedule, button and popups are not in this
// build yet, so no offer is ever on; what the packs and the gameplay screen
// ask of it already has its place here.
class PackController : public engine::Component {
 public:
  // The root's controller, or one found in the scene; nullptr without.
  static PackController* Instance();

  // Start-up (GameController::Init).
  void Init() {}
  // At every campaign gameplay-scene start, after the new-day check: binds
  // the screen's pack button and checks the offers (none yet).
  void ReLoad() {}
  // Some timed sale pack is on offer now.
  bool HasActiveSalePack() const { return false; }
  // Ends an offer: it leaves the rotation and its popup stops coming.
  void RemovePack(TypePackIAP type);
  // The offers ended in this run, in order.
  const std::vector<TypePackIAP>& endedPacks() const { return endedPacks_; }

  // After a pack was claimed: the last of the three reindeer packs ends the
  // reindeer offer, and a pack that has a sale offer ends it once bought.
  static void EndSaleOffersOf(engine::Engine& engine, TypePackIAP claimed);

 private:
  std::vector<TypePackIAP> endedPacks_;
};

}  // namespace economy
