#pragma once

#include "platform/engine/core/component.h"

namespace economy {

class AccumulationRewardDatabase;
class BirdSkinDatabase;
class BranchSkinDatabase;
class CurrencyPackDatabase;
class DataPiecesAndCoin;
class GiftDatabase;
class SetSkinDatabase;
class ThemeSkinDatabase;

// The application root's holder of the economy's designer tables, for the
// whole run. Each table is the engine's own (loaded on first use); the
// holder reaches them for the features that go through the root. The other
// subsystems' tables (quests, decor, pet birds, offers, ...) join it with
// those features.
class DataContain : public engine::Component {
 public:
  // The first step of the root's start-up: the reward table becomes the
  // shell's catalogue of reward looks and the content packs' table of
  // reward icons, so every popup shows its icons from the first frame.
  void Init();

  GiftDatabase& giftDatabase();
  const AccumulationRewardDatabase& accumulationRewardDatabase();
  const BirdSkinDatabase& birdSkinDatabase();
  const BranchSkinDatabase& branchSkinDatabase();
  const ThemeSkinDatabase& themeSkinDatabase();
  const SetSkinDatabase& setSkinDatabase();
  const DataPiecesAndCoin& dataPiecesAndCoin();
  const CurrencyPackDatabase& currencyPackDatabase();
};

}  // namespace economy
