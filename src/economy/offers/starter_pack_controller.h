#pragma once

#include "economy/offers/pack_base_controller.h"

namespace economy {

// The starter offer: the starter pack, once in a player's life, from its
// unlock level until it is bought or its life time runs out. Either way the
// starter offer is then completed for good, which opens the weekend and
// weekday offers and releases the skins the catalogues hold back for it.
class StarterPackController : public PackBaseController {
 public:
  void Init(PackController& root) override;
  void HandleGetPack() override;
  void CheckActive() override;
  // The shop's Pack tab lists the pack first while the offer is open to
  // this player, whether or not it is on offer now.
  void CheckAddToShop(std::vector<TypePackIAP>& list) override;
  void ShowPopup() override;
};

}  // namespace economy
