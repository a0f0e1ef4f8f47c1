#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards/gift_type.h"
#include "economy/packs/pack_types.h"
#include "economy/skins/skin_catalogue_base.h"
#include "economy/skins/skin_types.h"

namespace shell {
class UseProfile;
}

namespace economy {

// One bird skin of the catalogue: its key, the reward kind that grants it,
// how it is obtained and its views.
struct BirdSkinData : skin_catalogue::WatchCounter<BirdSkinData> {
  BirdSkin birdSkin;
  GiftType birdType = GiftType::None;
  // The catalogue's queries offer Inapp, Video and SpecialVideo skins only.
  TypeBuy typeBuy = TypeBuy::Inapp;
  // Rewarded ads a SpecialVideo skin needs.
  int timeWatch = 0;
  TypePackIAP typePack{};
  // Designer notes; nothing reads them.
  bool inSet = false;
  ThemeType themeType = ThemeType::Default;
  // Template path of the animated preview (the bird of that colour, which
  // then wears birdSkin.SkinName()).
  std::string animation;
  // Sprite name; "" when the preview stands for it.
  std::string icon;

  // The kind whose name keys the rewarded-ad counter.
  GiftType WatchKind() const { return birdType; }

  // Rows are the same skin when their keys are.
  bool Equals(const BirdSkinData& other) const { return birdSkin == other.birdSkin; }
};

// The designers' bird-skin catalogue, the table "tables/BirdSkinDatabase":
// {"listBirdSkinData": [{"birdSkin": {"idBird", "idSkin"}, "birdType",
// "typeBuy", "timeWatch", "typePack", "inSet", "themeType", "animation",
// "icon"}]}, enumeration values by name. Row order matters: lookups answer the
// last matching row and lists keep catalogue order.
//
// Owned and used tests read the profile's lists anew at every call, so a
// skin granted a moment ago counts at once, in a gameplay scene or not (the
// skin controller's copies follow every claim as well).
//
// Anything-left tests and random pickers look at the skins the player does
// not own; the store ones skip BirdSkinIronMan, the starter offer's own,
// until that offer is completed. A picker with no candidate returns nothing.
// Main thread only.
class BirdSkinDatabase : public skin_catalogue::Catalogue<BirdSkinDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/BirdSkinDatabase";

  std::vector<BirdSkinData> listBirdSkinData;

  // The catalogue, or nothing (and `error`) for text that is not one. A row
  // with a missing or unknown kind, key or way of buying is left out with an
  // error line; the rest still loads.
  static std::optional<BirdSkinDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The profile's lists: every owned skin, and the equipped skin of each bird
  // colour in the order of equipping. Empty when never written.
  static std::vector<BirdSkin> OwnedList(const shell::UseProfile& profile);
  static std::vector<BirdSkin> CurrentList(const shell::UseProfile& profile);
  // The accumulated reward's remembered pick, or nothing (none, or unreadable).
  static std::optional<BirdSkin> RememberedPick(const shell::UseProfile& profile);

  // Lookups: the last row that matches, or nullptr.
  const BirdSkinData* GetBirdSkinData(const BirdSkin& key) const;
  const BirdSkinData* GetBirdSkinData(TypePackIAP typePack) const;
  const BirdSkinData* GetBirdSkinData(GiftType birdType) const;
  const BirdSkinData* GetBirdSkinData(int idBird, int idSkin) const;
  const BirdSkinData* GetDataWithType(TypePackIAP typePack) const { return GetBirdSkinData(typePack); }
  bool HasInList(TypePackIAP typePack) const { return GetBirdSkinData(typePack) != nullptr; }

  // Owned: the key is in the owned list (a key without a row counts too).
  bool OwnedBirdSkin(const BirdSkin& key) const;
  // Some row of that pack, or of that kind, has its key in the owned list.
  bool OwnedBirdSkin(TypePackIAP typePack) const;
  bool OwnedBirdSkin(GiftType birdType) const;
  // The key is in the equipped list.
  bool HasUsedBirdSkin(const BirdSkin& key) const;

  // Some unowned skin is left: of any way the queries offer (a store one
  // passing the starter rule), for one ad, in the store, for several ads.
  bool HasBirdCanBuy() const;
  bool HasBirdVideoCanBuy() const;
  bool HasBirdInappCanBuy() const;
  bool HasBirdSpecialVideoCanBuy() const;

  // Random picks of unowned skins (see pick_list.h): one skin for an ad
  // (nullptr when none is left), `quantity` store skins, `quantity` skins
  // for several ads.
  const BirdSkinData* GetRandomVideoBirdSkinData() const;
  std::vector<const BirdSkinData*> GetRandomListIAPBirdSkinData(int quantity) const;
  std::vector<BirdSkin> GetRandomListIAPBirdSkin(int quantity) const;
  std::vector<const BirdSkinData*> GetRandomSpecialVideoSkin(int quantity) const;
  // The shop's daily sale; both arguments are ignored.
  std::vector<const BirdSkinData*> GetRandomDailySale(int quantity, const std::vector<BirdSkin>& oldList) const;
  // The accumulated reward's skin for an ad: the remembered pick (owned or
  // not; nullptr when it has no row), else a new pick, remembered in the
  // profile; nullptr when no skin for an ad is left.
  const BirdSkinData* GetRandomAccumBirdSkinData() const;
  // Every unowned skin for several ads, in catalogue order.
  std::vector<const BirdSkinData*> GetNotOwnedSpecialVideoSkin() const;
  // Unowned skins of any way of buying passing the starter rule.
  std::vector<const BirdSkinData*> GetRandomListAllBirdSkinData(int quantity) const;
  // One unowned store skin, the starter's own included.
  const BirdSkinData* GetRandomIAPBirdSkinData() const;
  // Store skins avoiding `oldList`, topped up with its skins (still
  // unowned) when too few others are left.
  std::vector<const BirdSkinData*> GetRandomListIAPBirdSkinData(int quantity, const std::vector<BirdSkin>& oldList) const;
  static std::vector<BirdSkin> GetBirdSkinFromData(const std::vector<const BirdSkinData*>& rows);

 private:
  skin_catalogue::UnownedRows<BirdSkinData> Unowned() const;
};

}  // namespace economy
