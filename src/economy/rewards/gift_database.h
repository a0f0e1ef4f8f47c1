#pragma once

#include <map>
#include <optional>
#include <string>

#include "economy/rewards/gift_type.h"
#include "economy/skins/skin_types.h"
#include "platform/engine/reactive.h"
#include "shell/popups/gift_catalog.h"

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
// So far it knows the currencies and the skins: the rows of coins, gems and
// the random skin; Claim grants coins and gems (paying is a claim of the
// negative price; the profile clamps at 0) and owns bird skins, branch skins
// and themes in the profile's lists. The other kinds, their rows and the
// cloud push of a synced claim come with the features that grant them.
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

  // After a claim changed the profile's owned or equipped skins (the kind
  // claimed): copies of those lists kept elsewhere read them again here.
  engine::Subject<GiftType> skinsChanged;

  // The skin a kind grants: a bird-skin key, or a branch or theme id
  // (ThemeType numbering); nothing for a kind of another sort.
  static std::optional<BirdSkin> BirdSkinOf(GiftType kind);
  static std::optional<int> BranchIdOf(GiftType kind);
  static std::optional<int> ThemeIdOf(GiftType kind);

  // shell::GiftCatalog
  std::optional<std::string> IconOf(GiftType type) const override;
  std::string AnimOf(GiftType type) const override;
  bool IsCharacterKind(GiftType type) const override { return IsCharacter(type); }

 private:
  // Owns a default-look bird skin, equipping it when new.
  void ClaimDefaultSkin(const BirdSkin& skin);
  // Owns a bird skin and wears it in place of the same bird's skin.
  void ClaimSkin(const BirdSkin& skin);
  // Own an id; a newly owned one becomes the current one.
  void ClaimBranch(int id);
  void ClaimTheme(int id);
};

}  // namespace economy
