#pragma once

#include <map>
#include <optional>
#include <string>

#include "economy/gift_type.h"
#include "shell/gift_catalog.h"

namespace engine {
class Engine;
}

namespace economy {

// One reward kind's row: how it looks.
struct Gift {
  // Sprite name of the icon ("" none).
  std::string giftSprite;
  // Template path of an animated view shown instead of the icon ("" none).
  std::string giftAnim;

  const std::string& getGiftSprite() const { return giftSprite; }
  const std::string& getGiftAnim() const { return giftAnim; }
  void SetGiftSprite(std::string sprite) { giftSprite = std::move(sprite); }
};

// The reward table, and Claim, the one place where a reward is granted.
// One per engine (Of); it is also the shell's catalogue of reward looks.
//
// So far it knows the currencies: the rows of coins, gems and the random
// skin, and Claim grants coins and gems (paying is a claim of the negative
// price; the profile clamps at 0). The other kinds, their rows and the cloud
// push of a synced claim come with the features that grant them.
class GiftDatabase : public shell::GiftCatalog {
 public:
  GiftDatabase();

  // The engine's table, installed as its gift catalogue on first use.
  static GiftDatabase& Of(engine::Engine& engine);
  static GiftDatabase& Current();

  // Designer rows by kind.
  std::map<GiftType, Gift> giftList;

  // The kind's row, or nullptr when it has none.
  const Gift* GetGift(GiftType type) const;
  // The row's icon / animated view; "" when the kind has no row.
  std::string GetIconItem(GiftType type) const;
  std::string GetAnimItem(GiftType type) const;
  // True only for RandomSkin.
  static bool IsCharacter(GiftType type) { return type == GiftType::RandomSkin; }

  // Grants `amount` of the kind. `reason` is carried for the callers' sake;
  // isSaveData asks for the kind's cloud record to be pushed afterwards.
  void Claim(GiftType giftType, int amount, Reason reason = Reason::none, bool isSaveData = false);

  // shell::GiftCatalog
  std::optional<std::string> IconOf(GiftType type) const override;
  std::string AnimOf(GiftType type) const override;
  bool IsCharacterKind(GiftType type) const override { return IsCharacter(type); }
};

}  // namespace economy
