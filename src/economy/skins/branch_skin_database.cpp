/*
 * Loads the branch-skin table and answers lookups, ownership tests and random picks over it. Skins
 * are identified by a plain integer id, so most searches go through the shared IdRows helper,
 * wrapped around the list for each call. Unowned combines the rows with the profile's owned ids
 * and the starter rule; the anything-left tests and pickers filter its result by way of buying.
 * GetRandomAccumBranchData also stores its new pick in the profile and returns that one on later
 * calls.
 */
#include "economy/skins/branch_skin_database.h"

#include "economy/data/table_json.h"
#include "economy/skins/pick_list.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using shell::Json;

// Absent scale and offset fall back to 1, 1 and 0, 0, which leave the view at its own size and
// place. Absent names become empty strings.
Branch ReadLook(const Json& look) {
  Branch branch;
  branch.typeBranch = table_json::ReadName(look, "typeBranch", &TypeBranchFromName);
  branch.icon = look.value("icon", std::string());
  branch.viewTemplate = look.value("viewTemplate", std::string());
  branch.scale = table_json::ReadVec2(look, "scale", {1, 1});
  branch.offset = table_json::ReadVec2(look, "offset", {0, 0});
  return branch;
}

// The id and all three looks are required: at() throws when one is missing, so no row is built
// with a look left at its defaults.
BranchSkinData ReadRow(const Json& row) {
  BranchSkinData data;
  data.id = row.at("id").get<int>();
  data.typeBuy = table_json::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.timeWatch = row.value("timeWatch", 0);
  data.branchType = table_json::ReadName(row, "branchType", &GiftTypeFromName);
  data.typePack = table_json::ReadName(row, "typePack", &TypePackIAPFromName);
  data.branch4 = ReadLook(row.at("branch4"));
  data.branch5 = ReadLook(row.at("branch5"));
  data.branch6 = ReadLook(row.at("branch6"));
  // Tells the shared helper which member holds the reward kind, the one ByKind searches.
  return data;
}

using Rows = skin_catalogue::IdRows<BranchSkinData, &BranchSkinData::branchType>;

}  // namespace

// Chooses by member, not by the typeBranch stored inside each look. Branch_4 and any value outside
// the enumeration get branch4, so there is always a look to return. The reference is valid only as
// long as this row.
const Branch& BranchSkinData::BranchOf(TypeBranch type) const {
  switch (type) {
    case TypeBranch::Branch_5:
      return branch5;
    case TypeBranch::Branch_6:
      return branch6;
    case TypeBranch::Branch_4:
      break;
  }
  return branch4;
}

std::optional<BranchSkinDatabase> BranchSkinDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "listBranchSkinData", &BranchSkinDatabase::listBranchSkinData,
                                &ReadRow, error);
}

std::vector<int> BranchSkinDatabase::OwnedList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<int>(shell::StringHelper::OWNED_BRANCH_SKIN, profile.OwnedBranchSkin());
}

const BranchSkinData* BranchSkinDatabase::GetBranchSkinData(int id) const { return Rows(listBranchSkinData).ById(id); }

const BranchSkinData* BranchSkinDatabase::GetBranchSkinData(TypePackIAP typePack) const {
  return Rows(listBranchSkinData).ByPack(typePack);
}

const BranchSkinData* BranchSkinDatabase::GetBranchSkinData(GiftType branchType) const {
  return Rows(listBranchSkinData).ByKind(branchType);
}

// The helper gets the rows as well as the owned ids, because an id needs both to count. With owned
// ids 3 and 9 and a row only for 3, asking for 9 gives false.
bool BranchSkinDatabase::OwnedBranchSkin(int id) const {
  return Rows(listBranchSkinData).Owned(OwnedList(shell::UseProfile::Current()), id);
}

bool BranchSkinDatabase::OwnedBranchSkin(TypePackIAP typePack) const {
  return Rows(listBranchSkinData).Owned(OwnedList(shell::UseProfile::Current()), typePack);
}

// Compares with the stored id alone and doesn't consult the owned list.
bool BranchSkinDatabase::HasUsedBranch(int id) const { return shell::UseProfile::Current().CurrentBranchSkin() == id; }

// The result must not outlive this database, since the owned test reads the rows through this. The
// owned ids are copied into the lambda, so they stay as they were at the call.
skin_catalogue::UnownedRows<BranchSkinData> BranchSkinDatabase::Unowned() const {
  const shell::UseProfile profile = shell::UseProfile::Current();
  return {listBranchSkinData,
          [this, owned = OwnedList(profile)](const BranchSkinData& row) {
            // The row comes from this catalogue, so the demand for a row is met and the test comes
            // down to whether its id is in the owned list.
            return Rows(listBranchSkinData).Owned(owned, row.id);
          },
          [](const BranchSkinData& row) { return row.branchType == GiftType::CyberpunkBranch; },
          profile.StarterPackIsCompleted()};
}

// The starter rule holds back only the store test. A CyberpunkBranch row sold in the store doesn't
// count until the starter offer is completed, but one obtained by ads would.
bool BranchSkinDatabase::HasBranchCanBuy() const {
  const auto unowned = Unowned();
  return unowned.Any({TypeBuy::Video, TypeBuy::SpecialVideo}, false) || unowned.Any({TypeBuy::Inapp}, true);
}

bool BranchSkinDatabase::HasBranchVideoCanBuy() const { return Unowned().Any({TypeBuy::Video}, false); }

bool BranchSkinDatabase::HasBranchInappCanBuy() const { return Unowned().Any({TypeBuy::Inapp}, true); }

bool BranchSkinDatabase::HasBranchSpecialVideoCanBuy() const { return Unowned().Any({TypeBuy::SpecialVideo}, false); }

const BranchSkinData* BranchSkinDatabase::GetRandomVideoBranchData() const {
  return pick_list::One(Unowned().Of({TypeBuy::Video}, false));
}

std::vector<const BranchSkinData*> BranchSkinDatabase::GetRandomListIAPBranchData(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::Inapp}, true), quantity);
}

std::vector<int> BranchSkinDatabase::GetRandomListIAPBranch(int quantity) const {
  return skin_catalogue::IdsOf(GetRandomListIAPBranchData(quantity));
}

std::vector<const BranchSkinData*> BranchSkinDatabase::GetRandomListSpecialBranchData(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::SpecialVideo}, false), quantity);
}

// Each callback makes its own Unowned snapshot, and DailySale sets the quantities it asks for.
std::vector<const BranchSkinData*> BranchSkinDatabase::GetRandomDailySale(int, const std::vector<int>&) const {
  return pick_list::DailySale<const BranchSkinData*>([this](int n) { return GetRandomListIAPBranchData(n); },
                                                     [this](int n) { return GetRandomListSpecialBranchData(n); });
}

const BranchSkinData* BranchSkinDatabase::GetRandomAccumBranchData() const {
  shell::UseProfile profile = shell::UseProfile::Current();
  // Compared with -1, so id 0 is a valid remembered pick. An id whose row is gone gives nullptr
  // and stays remembered, without a new draw.
  if (const int remembered = profile.CurrentRandomBranch(); remembered != -1) return GetBranchSkinData(remembered);
  const BranchSkinData* pick = GetRandomVideoBranchData();
  // With nothing left to pick, the profile keeps -1, so the next call tries again.
  if (pick) profile.SetCurrentRandomBranch(pick->id);
  return pick;
}

std::vector<const BranchSkinData*> BranchSkinDatabase::GetNotOwnedSpecialVideoBranch() const {
  return Unowned().Of({TypeBuy::SpecialVideo}, false);
}

const BranchSkinData* BranchSkinDatabase::GetRandomSpecialVideoBranchData() const {
  return pick_list::One(Unowned().Of({TypeBuy::SpecialVideo}, false));
}

const BranchSkinData* BranchSkinDatabase::GetRandomIAPBranchData() const {
  // The starter rule is off here, so CyberpunkBranch can come up before the starter offer is
  // completed.
  return pick_list::One(Unowned().Of({TypeBuy::Inapp}, false));
}

std::vector<const BranchSkinData*> BranchSkinDatabase::GetRandomListIAPBranchData(int quantity,
                                                                                  const std::vector<int>& oldList) const {
  // Candidates are already unowned and past the starter rule, so an id in oldList can come back
  // only if it meets both conditions.
  return skin_catalogue::AvoidingEarlierPicks(Unowned().Of({TypeBuy::Inapp}, true), oldList, quantity);
}

}  // namespace economy
