/*
 * Holds the look of each reward kind and adds claimed coins and gems to the player's profile. The
 * looks are read through GetGift, on which both the table's own getters and the catalogue
 * overrides rest. Claim does not consult the rows, so having a look does not by itself make a kind
 * grantable.
 */
#include "economy/gift_database.h"

#include <memory>

#include "platform/engine/engine.h"
#include "shell/use_profile.h"

namespace economy {

GiftDatabase::GiftDatabase() {
  giftList[GiftType::Coin] = Gift{"icon_coin", ""};
  giftList[GiftType::Gem] = Gift{"icon_gem", ""};
  giftList[GiftType::RandomSkin] = Gift{"icon_gift", ""};
}

GiftDatabase& GiftDatabase::Of(engine::Engine& engine) {
  // An installed catalogue is reused only if it is a GiftDatabase; none, or one of another type,
  // leads to a new table being installed.
  if (auto* table = dynamic_cast<GiftDatabase*>(shell::GiftCatalog::Of(engine))) return *table;
  auto table = std::make_shared<GiftDatabase>();
  // Taken before the move, which leaves the local pointer empty.
  GiftDatabase& ref = *table;
  shell::GiftCatalog::Install(engine, std::move(table));
  return ref;
}

GiftDatabase& GiftDatabase::Current() { return Of(engine::Engine::Current()); }

const Gift* GiftDatabase::GetGift(GiftType type) const {
  auto it = giftList.find(type);
  return it == giftList.end() ? nullptr : &it->second;
}

std::string GiftDatabase::GetIconItem(GiftType type) const {
  const Gift* gift = GetGift(type);
  return gift ? gift->getGiftSprite() : std::string();
}

std::string GiftDatabase::GetAnimItem(GiftType type) const {
  const Gift* gift = GetGift(type);
  return gift ? gift->getGiftAnim() : std::string();
}

// Unlike GetIconItem, this tells a kind without a row (no value) from a row whose icon is empty
// ("").
std::optional<std::string> GiftDatabase::IconOf(GiftType type) const {
  const Gift* gift = GetGift(type);
  if (!gift) return std::nullopt;
  return gift->getGiftSprite();
}

std::string GiftDatabase::AnimOf(GiftType type) const { return GetAnimItem(type); }

void GiftDatabase::Claim(GiftType giftType, int amount, Reason /*reason*/, bool /*isSaveData*/) {
  shell::UseProfile profile = shell::UseProfile::Current();
  switch (giftType) {
    case GiftType::Coin:
      profile.SetCoin(profile.Coin() + amount);
      break;
    case GiftType::Gem:
      profile.SetGem(profile.Gem() + amount);
      break;
    default:
      break;
  }
}

}  // namespace economy
