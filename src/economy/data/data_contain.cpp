/*
 * Gives the economy's tables a single point of access and passes the gift table on to the content
 * packs. The accessors keep nothing here: each call asks the table's own Of with this component's
 * engine, so repeated calls depend on that lookup and not on any state of the holder. Init uses
 * the same route, then hands over a plain pointer.
 */
#include "economy/data/data_contain.h"

#include "economy/data/data_pieces_and_coin.h"
#include "economy/rewards/accumulation_reward_database.h"
#include "economy/rewards/gift_database.h"
#include "economy/shop/currency_pack_database.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/startup/game_controller.h"

namespace economy {

void DataContain::Init() {
  GiftDatabase& gifts = giftDatabase();
  shell::GameController* root = shell::GameController::Instance();
  // The root's own controller is preferred; a missing root or an empty field both give null and
  // lead to the search through the engine's objects. If that finds none either, Init ends without
  // setting a table.
  shell::AssetBundleController* packs = root ? root->assetBundleController.get() : nullptr;
  if (!packs) packs = engine().FindObjectOfType<shell::AssetBundleController>();
  if (packs) packs->SetGiftTable(&gifts);
}

GiftDatabase& DataContain::giftDatabase() { return GiftDatabase::Of(engine()); }
const AccumulationRewardDatabase& DataContain::accumulationRewardDatabase() {
  return AccumulationRewardDatabase::Of(engine());
}
const BirdSkinDatabase& DataContain::birdSkinDatabase() { return BirdSkinDatabase::Of(engine()); }
const BranchSkinDatabase& DataContain::branchSkinDatabase() { return BranchSkinDatabase::Of(engine()); }
const ThemeSkinDatabase& DataContain::themeSkinDatabase() { return ThemeSkinDatabase::Of(engine()); }
const SetSkinDatabase& DataContain::setSkinDatabase() { return SetSkinDatabase::Of(engine()); }
const DataPiecesAndCoin& DataContain::dataPiecesAndCoin() { return DataPiecesAndCoin::Of(engine()); }
const CurrencyPackDatabase& DataContain::currencyPackDatabase() { return CurrencyPackDatabase::Of(engine()); }

}  // namespace economy
