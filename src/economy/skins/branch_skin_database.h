#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards/gift_type.h"
#include "economy/packs/pack_types.h"
#include "economy/skins/skin_catalogue_base.h"
#include "economy/skins/skin_types.h"
#include "platform/engine/core/math.h"

namespace shell {
class UseProfile;
}

namespace economy {

// How a branch skin looks on a branch of one capacity.
struct Branch {
  TypeBranch typeBranch = TypeBranch::Branch_4;
  // Sprite name of the still picture.
  std::string icon;
  // Template path of the animated view; "" draws the picture instead.
  std::string viewTemplate;
  engine::Vec2 scale{1, 1};
  engine::Vec2 offset{0, 0};
};

// One branch skin of the catalogue.
struct BranchSkinData : skin_catalogue::WatchCounter<BranchSkinData> {
  // The skin's id, in ThemeType numbering.
  int id = 0;
  // The catalogue's queries offer Inapp, Video and SpecialVideo skins only.
  TypeBuy typeBuy = TypeBuy::Inapp;
  int timeWatch = 0;
  GiftType branchType = GiftType::None;
  TypePackIAP typePack{};
  // The looks for branches of four, five and six birds.
  Branch branch4;
  Branch branch5;
  Branch branch6;

  const Branch& BranchOf(TypeBranch type) const;

  // The kind whose name keys the rewarded-ad counter.
  GiftType WatchKind() const { return branchType; }
};

// The designers' branch-skin catalogue, the table "tables/BranchSkinDatabase":
// {"listBranchSkinData": [{"id", "typeBuy", "timeWatch", "branchType",
// "typePack", "branch4", "branch5", "branch6"}]}, each look {"typeBranch",
// "icon", "viewTemplate", "scale": [x, y], "offset": [x, y]}, enumeration
// values by name. Lookups answer the last matching row.
//
// The owned list (ids, in the order of claiming) and the current id are the
// profile's, read anew at every call. An owned id counts only when the
// catalogue has a row for it. Main thread only.
class BranchSkinDatabase : public skin_catalogue::Catalogue<BranchSkinDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/BranchSkinDatabase";

  std::vector<BranchSkinData> listBranchSkinData;

  static std::optional<BranchSkinDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The profile's owned ids; empty when never written.
  static std::vector<int> OwnedList(const shell::UseProfile& profile);

  const BranchSkinData* GetBranchSkinData(int id) const;
  const BranchSkinData* GetBranchSkinData(ThemeType id) const { return GetBranchSkinData(static_cast<int>(id)); }
  const BranchSkinData* GetBranchSkinData(TypePackIAP typePack) const;
  const BranchSkinData* GetBranchSkinData(GiftType branchType) const;
  bool HasInList(TypePackIAP typePack) const { return GetBranchSkinData(typePack) != nullptr; }

  bool OwnedBranchSkin(int id) const;
  bool OwnedBranchSkin(TypePackIAP typePack) const;
  // The id is the profile's current branch skin (with a row or not).
  bool HasUsedBranch(int id) const;

  // Anything-left tests and pickers over the unowned rows, as the bird-skin
  // catalogue's; the store ones skip CyberpunkBranch, the starter offer's
  // own, until that offer is completed.
  bool HasBranchCanBuy() const;
  bool HasBranchVideoCanBuy() const;
  bool HasBranchInappCanBuy() const;
  bool HasBranchSpecialVideoCanBuy() const;
  const BranchSkinData* GetRandomVideoBranchData() const;
  std::vector<const BranchSkinData*> GetRandomListIAPBranchData(int quantity) const;
  std::vector<int> GetRandomListIAPBranch(int quantity) const;
  std::vector<const BranchSkinData*> GetRandomListSpecialBranchData(int quantity) const;
  // The shop's daily sale; both arguments are ignored.
  std::vector<const BranchSkinData*> GetRandomDailySale(int quantity, const std::vector<int>& oldList) const;
  // The accumulated reward's branch for an ad: the remembered pick (owned or
  // not; nullptr when no row has it), else a new pick, remembered; nullptr
  // when none is left. "No pick" is -1.
  const BranchSkinData* GetRandomAccumBranchData() const;
  std::vector<const BranchSkinData*> GetNotOwnedSpecialVideoBranch() const;
  const BranchSkinData* GetRandomSpecialVideoBranchData() const;
  // One unowned store branch, the starter's own included.
  const BranchSkinData* GetRandomIAPBranchData() const;
  std::vector<const BranchSkinData*> GetRandomListIAPBranchData(int quantity, const std::vector<int>& oldList) const;

 private:
  skin_catalogue::UnownedRows<BranchSkinData> Unowned() const;
};

}  // namespace economy
