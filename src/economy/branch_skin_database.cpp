/*
 * Reads the branch skin table from JSON and looks up its rows by id, pack or gift type. Load and
 * Parse share one route, in which ReadRow builds each row and ReadLook its three looks. One table
 * per engine sits in Slot, which Of reads and Install replaces. What the player owns and uses is
 * not in the table: it is read from the current profile on each call.
 */
#include "economy/branch_skin_database.h"

#include <algorithm>

#include "economy/skin_table_json.h"
#include "platform/engine/engine.h"
#include "shell/use_profile.h"

namespace economy {
namespace {

using shell::Json;

Branch ReadLook(const Json& look) {
  Branch branch;
  branch.typeBranch = skin_table::ReadName(look, "typeBranch", &TypeBranchFromName);
  branch.icon = look.value("icon", std::string());
  branch.viewTemplate = look.value("viewTemplate", std::string());
  branch.scale = skin_table::ReadVec2(look, "scale", {1, 1});
  branch.offset = skin_table::ReadVec2(look, "offset", {0, 0});
  return branch;
}

// The id and the three looks are required, as at() throws on a missing key; timeWatch falls back
// to 0 when absent.
BranchSkinData ReadRow(const Json& row) {
  BranchSkinData data;
  data.id = row.at("id").get<int>();
  data.typeBuy = skin_table::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.timeWatch = row.value("timeWatch", 0);
  data.branchType = skin_table::ReadName(row, "branchType", &GiftTypeFromName);
  data.typePack = skin_table::ReadName(row, "typePack", &TypePackIAPFromName);
  data.branch4 = ReadLook(row.at("branch4"));
  data.branch5 = ReadLook(row.at("branch5"));
  data.branch6 = ReadLook(row.at("branch6"));
  return data;
}

struct Slot {
  explicit Slot(engine::Engine& engine) : table(BranchSkinDatabase::Load(engine.resources())) {}
  BranchSkinDatabase table;
};

// Searches from the end, so of several matching rows the last one wins: with ids 1, 2, 1 a search
// for 1 gives the third row. The pointer leads into `rows` and holds only while that vector is
// unchanged.
template <typename Match>
const BranchSkinData* LastMatch(const std::vector<BranchSkinData>& rows, Match match) {
  auto found = std::find_if(rows.rbegin(), rows.rend(), match);
  return found == rows.rend() ? nullptr : &*found;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

const Branch& BranchSkinData::BranchOf(TypeBranch type) const {
  switch (type) {
    case TypeBranch::Branch_5:
      return branch5;
    case TypeBranch::Branch_6:
      return branch6;
    // Branch_4 shares the final return with values outside the enum, so a reference is returned
    // for every input. With no default label, compilers can warn when a new enumerator is not
    // handled.
    case TypeBranch::Branch_4:
      break;
  }
  return branch4;
}

int BranchSkinData::TimeWatched() const { return TimeWatched(engine::Engine::Current().prefs()); }

// Can be const because the count goes to the engine's prefs, not into the row.
void BranchSkinData::SetTimeWatched(int value) const { SetTimeWatched(engine::Engine::Current().prefs(), value); }

std::optional<BranchSkinDatabase> BranchSkinDatabase::Parse(std::string_view text, std::string* error) {
  auto rows = skin_table::ReadRows<BranchSkinData>(kResourceName, text, "listBranchSkinData", &ReadRow, error);
  if (!rows) return std::nullopt;
  BranchSkinDatabase table;
  table.listBranchSkinData = std::move(*rows);
  return table;
}

BranchSkinDatabase BranchSkinDatabase::Load(engine::Resources& resources) {
  return skin_table::LoadTable<BranchSkinDatabase>(resources, kResourceName, &Parse);
}

const BranchSkinDatabase& BranchSkinDatabase::Of(engine::Engine& engine) { return engine.Extension<Slot>().table; }

const BranchSkinDatabase& BranchSkinDatabase::Current() { return Of(engine::Engine::Current()); }

void BranchSkinDatabase::Install(engine::Engine& engine, BranchSkinDatabase table) {
  // The table is replaced inside the same slot: a reference from Of then shows the new rows, but
  // row pointers taken earlier must not be used any more.
  engine.Extension<Slot>().table = std::move(table);
}

// The profile keeps the owned ids as JSON text, which is parsed anew on each call, so callers
// testing many rows should fetch the list once.
std::vector<int> BranchSkinDatabase::OwnedList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<int>(shell::StringHelper::OWNED_BRANCH_SKIN, profile.OwnedBranchSkin());
}

const BranchSkinData* BranchSkinDatabase::GetBranchSkinData(int id) const {
  return LastMatch(listBranchSkinData, [&](const BranchSkinData& row) { return row.id == id; });
}

const BranchSkinData* BranchSkinDatabase::GetBranchSkinData(TypePackIAP typePack) const {
  return LastMatch(listBranchSkinData, [&](const BranchSkinData& row) { return row.typePack == typePack; });
}

const BranchSkinData* BranchSkinDatabase::GetBranchSkinData(GiftType branchType) const {
  return LastMatch(listBranchSkinData, [&](const BranchSkinData& row) { return row.branchType == branchType; });
}

bool BranchSkinDatabase::OwnedBranchSkin(int id) const {
  // An id the profile lists but the table lacks does not count as owned.
  return GetBranchSkinData(id) && Contains(OwnedList(shell::UseProfile::Current()), id);
}

bool BranchSkinDatabase::OwnedBranchSkin(TypePackIAP typePack) const {
  const std::vector<int> owned = OwnedList(shell::UseProfile::Current());
  // Several rows may share a pack, and owning one is enough. If rows 3 and 7 share it and the
  // profile holds only 3, this is true, although the lookup by pack returns row 7.
  return std::any_of(listBranchSkinData.begin(), listBranchSkinData.end(), [&](const BranchSkinData& row) {
    return row.typePack == typePack && Contains(owned, row.id);
  });
}

// Compares with the profile only; the id is not checked against the table or the owned list.
bool BranchSkinDatabase::HasUsedBranch(int id) const { return shell::UseProfile::Current().CurrentBranchSkin() == id; }

}  // namespace economy
