#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "economy/rewards/economy_links.h"
#include "economy/rewards/gift_type.h"
#include "economy/rewards/home_reward_types.h"
#include "economy/skins/skin_types.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/content_packs/asset_bundle.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/asset_bundle_database.h"
#include "shell/core/event_id.h"
#include "shell/popups/gift_catalog.h"

namespace engine {
class Engine;
}

namespace economy {

// One reward kind's row: how it looks and which cloud record a synced claim
// of it pushes.
struct Gift {
  // Sprite name of the icon ("" none).
  std::string giftSprite;
  // Template path of an animated view shown instead of the icon ("" none).
  std::string giftAnim;
  // The content-pack content whose picture becomes the icon once loaded
  // (empty content name: none).
  ::shell::AssetBundleContent AssetBundleContent;
  ::economy::SyncTable SyncTable = ::economy::SyncTable::None;
  // The picture content-pack loading wrote for this row.
  std::optional<shell::Sprite> loadedSprite;

  // The loaded picture's name once there is one, else the built-in icon.
  std::string getGiftSprite() const;
  const std::string& getGiftAnim() const { return giftAnim; }
  void SetGiftSprite(std::string sprite) { giftSprite = std::move(sprite); }
};

// The reward table, and Claim, the one place where a reward is granted:
// packs, level rewards, quests, ticket shops, the event games and the skin
// controller all claim through it; paying is a claim of the negative price.
// One per engine (Of), read from the table "tables/GiftDatabase":
// {"giftList": [{"type", "giftSprite", "giftAnim", "assetBundleContent":
// {"packId", "contentName"}, "syncTable"}]}, kinds, packs and tables by
// name. A row naming no kind, repeating one or naming an unknown pack or
// table is left out with one log line naming the table and the row.
//
// It is the shell's catalogue of reward looks (popups and toasts ask it for
// icons) and content-pack loading's table of reward icons.
class GiftDatabase : public shell::GiftCatalog, public shell::GiftIconTable {
 public:
  static constexpr std::string_view kResourceName = "tables/GiftDatabase";

  GiftDatabase() = default;

  // The engine's table, loaded and installed as its gift catalogue on first
  // use.
  static GiftDatabase& Of(engine::Engine& engine);
  static GiftDatabase& Current();
  // The rows of a table's text, or nothing (and `error`) for text that is no
  // table.
  static std::optional<std::map<GiftType, Gift>> Parse(std::string_view text, std::string* error = nullptr);

  // Designer rows by kind.
  std::map<GiftType, Gift> giftList;

  // The kind's row, or nullptr when it has none.
  const Gift* GetGift(GiftType type) const;
  // The row's icon / animated view; "" when the kind has no row.
  std::string GetIconItem(GiftType type) const;
  std::string GetAnimItem(GiftType type) const;
  // True only for RandomSkin.
  static bool IsCharacter(GiftType type) { return type == GiftType::RandomSkin; }
  // The first row, in kind order, without an animated view whose content is
  // exactly that one; nullptr when none.
  Gift* FindAssetBundleGift(shell::AssetBundleId packId, std::string_view contentName);

  // Grants `amount` of the kind (see the table in gift_database.cpp), then,
  // when isSaveData, pushes the cloud record the kind's row names. `reason`
  // is carried for the callers' sake.
  void Claim(GiftType giftType, int amount, Reason reason = Reason::none, bool isSaveData = false);

  // After a claim or a pick changed the profile's owned, equipped or
  // remembered skins (the kind claimed; None for a remembered pick): copies
  // of those values kept elsewhere read them again here.
  engine::Subject<GiftType> skinsChanged;

  // The skin a kind grants: a bird-skin key, or a branch or theme id
  // (ThemeType numbering); nothing for a kind of another sort.
  static std::optional<BirdSkin> BirdSkinOf(GiftType kind);
  static std::optional<int> BranchIdOf(GiftType kind);
  static std::optional<int> ThemeIdOf(GiftType kind);
  // The decor slot and concept of a decor kind, by name ("DoorSummer" is
  // Door of Summer); nothing for another kind.
  static std::optional<std::pair<DecorType, ConceptType>> DecorOf(GiftType kind);

  // shell::GiftCatalog
  std::optional<std::string> IconOf(GiftType type) const override;
  std::string AnimOf(GiftType type) const override;
  bool IsCharacterKind(GiftType type) const override { return IsCharacter(type); }
  // shell::GiftIconTable
  std::optional<shell::Sprite>* ParseFromAssetBundle(shell::AssetBundleId packId,
                                                     std::string_view contentName) override;

 private:
  // Owns a default-look bird skin, equipping it when new.
  void ClaimDefaultSkin(const BirdSkin& skin);
  // Owns a bird skin and wears it in place of the same bird's skin.
  void ClaimSkin(const BirdSkin& skin);
  // Own an id; a newly owned one becomes the current one.
  void ClaimBranch(int id);
  void ClaimTheme(int id);
  // The event games' one bought-turn stock, then that game's event.
  void ClaimMiniGameEgg(int amount, shell::EventID refresh);
  void ClaimBirdPiece(int pieceType, int amount);
  void ClaimBirdHomeDecor(int petBirdId);
  void ClaimDecor(DecorType type, ConceptType conceptType);
  void LogResource(const char* currency, int amount);
  void Sync(GiftType giftType);
};

}  // namespace economy
