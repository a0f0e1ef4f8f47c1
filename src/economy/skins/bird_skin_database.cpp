/*
 * Loads the bird-skin table and answers questions about it against the player's profile. Parse
 * hands ReadRow to the shared table loader; lookups then search the rows alone, while ownership
 * tests also read the profile's stored lists at each call. Anything-left tests and pickers start
 * from Unowned, which joins the rows, the owned keys and the starter rule, and narrow the result
 * by way of buying. GetRandomAccumBirdSkinData alone writes to the profile, so its answer repeats
 * for as long as the stored pick stays.
 */
#include "economy/skins/bird_skin_database.h"

#include <algorithm>
#include <exception>
#include <string>

#include "economy/data/table_json.h"
#include "economy/rewards/gift_database.h"
#include "economy/skins/pick_list.h"
#include "platform/engine/core/engine.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using shell::Json;

// at() throws when the key object or either of its ids is missing, so a row never gets a made-up
// key. value() fills in absent optional fields, but it still throws when a field is present with
// the wrong type, such as text for timeWatch.
BirdSkinData ReadRow(const Json& row) {
  BirdSkinData data;
  const Json& key = row.at("birdSkin");
  data.birdSkin = BirdSkin(key.at("idBird").get<int>(), key.at("idSkin").get<int>());
  data.birdType = table_json::ReadName(row, "birdType", &GiftTypeFromName);
  data.typeBuy = table_json::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.timeWatch = row.value("timeWatch", 0);
  data.typePack = table_json::ReadName(row, "typePack", &TypePackIAPFromName);
  data.inSet = row.value("inSet", false);
  // An absent themeType keeps the struct's Default; the name is read only when the row has one.
  if (row.contains("themeType")) data.themeType = table_json::ReadName(row, "themeType", &ThemeTypeFromName);
  data.animation = row.value("animation", std::string());
  data.icon = row.value("icon", std::string());
  return data;
}

using skin_catalogue::LastMatch;

bool Contains(const std::vector<BirdSkin>& list, const BirdSkin& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

std::optional<BirdSkinDatabase> BirdSkinDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "listBirdSkinData", &BirdSkinDatabase::listBirdSkinData, &ReadRow,
                                error);
}

std::vector<BirdSkin> BirdSkinDatabase::OwnedList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<BirdSkin>(shell::StringHelper::OWNED_BIRD_SKIN, profile.OwnedBirdSkin());
}

std::vector<BirdSkin> BirdSkinDatabase::CurrentList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<BirdSkin>(shell::StringHelper::CURRENT_BIRD_SKIN, profile.CurrentBirdSkin());
}

// Nothing comes back in two cases: no usable JSON is stored, or the JSON doesn't convert to a skin
// key. GetRandomAccumBirdSkinData treats both as no pick, so an unreadable value gets replaced by
// the next new one.
std::optional<BirdSkin> BirdSkinDatabase::RememberedPick(const shell::UseProfile& profile) {
  std::optional<Json> json =
      shell::ParseStoredJson(shell::StringHelper::CURRENT_RANDOM_BIRD_SKIN, profile.CurrentRandomBird());
  if (!json) return std::nullopt;
  try {
    return json->get<BirdSkin>();
  } catch (const std::exception& error) {
    // The text parsed as JSON but has the wrong shape; it is reported here and the exception goes
    // no further.
    shell::VersionedPrefs::ReportBadValue(shell::StringHelper::CURRENT_RANDOM_BIRD_SKIN,
                                          std::string("holds no bird skin (") + error.what() + ")");
    return std::nullopt;
  }
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(const BirdSkin& key) const {
  return LastMatch(listBirdSkinData, [&](const BirdSkinData& row) { return row.birdSkin == key; });
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(TypePackIAP typePack) const {
  return LastMatch(listBirdSkinData, [&](const BirdSkinData& row) { return row.typePack == typePack; });
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(GiftType birdType) const {
  return LastMatch(listBirdSkinData, [&](const BirdSkinData& row) { return row.birdType == birdType; });
}

const BirdSkinData* BirdSkinDatabase::GetBirdSkinData(int idBird, int idSkin) const {
  return GetBirdSkinData(BirdSkin(idBird, idSkin));
}

bool BirdSkinDatabase::OwnedBirdSkin(const BirdSkin& key) const {
  return Contains(OwnedList(shell::UseProfile::Current()), key);
}

// Scans every row of the pack, whereas GetBirdSkinData(typePack) answers the last one. With two
// rows in a pack and only the first owned, this is true although the lookup returns the unowned
// second row.
bool BirdSkinDatabase::OwnedBirdSkin(TypePackIAP typePack) const {
  // Read once before the scan, so the stored JSON isn't parsed again for each row.
  const std::vector<BirdSkin> owned = OwnedList(shell::UseProfile::Current());
  return std::any_of(listBirdSkinData.begin(), listBirdSkinData.end(), [&](const BirdSkinData& row) {
    return row.typePack == typePack && Contains(owned, row.birdSkin);
  });
}

bool BirdSkinDatabase::OwnedBirdSkin(GiftType birdType) const {
  const std::vector<BirdSkin> owned = OwnedList(shell::UseProfile::Current());
  return std::any_of(listBirdSkinData.begin(), listBirdSkinData.end(), [&](const BirdSkinData& row) {
    return row.birdType == birdType && Contains(owned, row.birdSkin);
  });
}

bool BirdSkinDatabase::HasUsedBirdSkin(const BirdSkin& key) const {
  return Contains(CurrentList(shell::UseProfile::Current()), key);
}

// The parts are the rows, the owned test, the test for the starter offer's own skin, and whether
// that offer is completed. The flag later passed to Any or Of says whether the starter rule
// applies.
skin_catalogue::UnownedRows<BirdSkinData> BirdSkinDatabase::Unowned() const {
  const shell::UseProfile profile = shell::UseProfile::Current();
  return {listBirdSkinData,
          [owned = OwnedList(profile)](const BirdSkinData& row) { return Contains(owned, row.birdSkin); },
          [](const BirdSkinData& row) { return row.birdType == GiftType::BirdSkinIronMan; },
          profile.StarterPackIsCompleted()};
}

bool BirdSkinDatabase::HasBirdCanBuy() const {
  // Both tests share one snapshot of the profile. Only the store test applies the starter rule,
  // and skins for gems or coins don't count here.
  const auto unowned = Unowned();
  return unowned.Any({TypeBuy::Video, TypeBuy::SpecialVideo}, false) || unowned.Any({TypeBuy::Inapp}, true);
}

bool BirdSkinDatabase::HasBirdVideoCanBuy() const { return Unowned().Any({TypeBuy::Video}, false); }

bool BirdSkinDatabase::HasBirdInappCanBuy() const { return Unowned().Any({TypeBuy::Inapp}, true); }

bool BirdSkinDatabase::HasBirdSpecialVideoCanBuy() const { return Unowned().Any({TypeBuy::SpecialVideo}, false); }

const BirdSkinData* BirdSkinDatabase::GetRandomVideoBirdSkinData() const {
  return pick_list::One(Unowned().Of({TypeBuy::Video}, false));
}

std::vector<const BirdSkinData*> BirdSkinDatabase::GetRandomListIAPBirdSkinData(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::Inapp}, true), quantity);
}

std::vector<BirdSkin> BirdSkinDatabase::GetRandomListIAPBirdSkin(int quantity) const {
  return GetBirdSkinFromData(GetRandomListIAPBirdSkinData(quantity));
}

std::vector<const BirdSkinData*> BirdSkinDatabase::GetRandomSpecialVideoSkin(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::SpecialVideo}, false), quantity);
}

// The pickers go in as callbacks, so DailySale decides how many store and several-ad skins to ask
// for. Each callback reads the profile afresh.
std::vector<const BirdSkinData*> BirdSkinDatabase::GetRandomDailySale(int, const std::vector<BirdSkin>&) const {
  return pick_list::DailySale<const BirdSkinData*>([this](int n) { return GetRandomListIAPBirdSkinData(n); },
                                                   [this](int n) { return GetRandomSpecialVideoSkin(n); });
}

const BirdSkinData* BirdSkinDatabase::GetRandomAccumBirdSkinData() const {
  // Not const, because the setter below needs a modifiable profile.
  shell::UseProfile profile = shell::UseProfile::Current();
  // A remembered key without a row returns nullptr at once; no new pick is made in its place.
  if (std::optional<BirdSkin> remembered = RememberedPick(profile)) return GetBirdSkinData(*remembered);
  const BirdSkinData* pick = GetRandomVideoBirdSkinData();
  if (!pick) return nullptr;
  // Stored in the JSON form that RememberedPick reads back. This comes before the notification, so
  // listeners that read the profile find the new pick.
  profile.SetCurrentRandomBird(shell::DumpJson(shell::Json(pick->birdSkin)));
  // The skin controller keeps the remembered pick too.
  GiftDatabase::Current().skinsChanged.OnNext(GiftType::None);
  return pick;
}

std::vector<const BirdSkinData*> BirdSkinDatabase::GetNotOwnedSpecialVideoSkin() const {
  return Unowned().Of({TypeBuy::SpecialVideo}, false);
}

std::vector<const BirdSkinData*> BirdSkinDatabase::GetRandomListAllBirdSkinData(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::Inapp, TypeBuy::Gem, TypeBuy::Video, TypeBuy::Coin, TypeBuy::Free,
                                       TypeBuy::Event, TypeBuy::Limited, TypeBuy::SpecialVideo},
                                      true),
                         quantity);
}

const BirdSkinData* BirdSkinDatabase::GetRandomIAPBirdSkinData() const {
  // The false flag leaves the starter rule out, unlike in the list pickers for store skins.
  return pick_list::One(Unowned().Of({TypeBuy::Inapp}, false));
}

// Skins outside oldList go in first; old ones only fill a shortage. With unowned A, B, C, D, an
// oldList of A, B, C and a quantity of 2, the first loop keeps D and the second adds A. If five
// fresh skins are there for the same quantity, the second loop stops at once and Pick chooses
// among all five.
std::vector<const BirdSkinData*> BirdSkinDatabase::GetRandomListIAPBirdSkinData(
    int quantity, const std::vector<BirdSkin>& oldList) const {
  const std::vector<const BirdSkinData*> all = Unowned().Of({TypeBuy::Inapp}, true);
  std::vector<const BirdSkinData*> candidates;
  for (const BirdSkinData* row : all) {
    if (!Contains(oldList, row->birdSkin)) candidates.push_back(row);
  }
  for (const BirdSkinData* row : all) {
    // The cast keeps the comparison signed, so a zero or negative quantity ends the loop
    // immediately. The top-up follows catalogue order, so the earliest old skins return first.
    if (static_cast<int>(candidates.size()) >= quantity) break;
    // Compares row addresses, which keeps a row already taken by the first loop from going in
    // twice.
    if (std::find(candidates.begin(), candidates.end(), row) == candidates.end()) candidates.push_back(row);
  }
  return pick_list::Pick(std::move(candidates), quantity);
}

// Keeps order and duplicates. Each pointer is dereferenced, so the list must hold no nullptr.
std::vector<BirdSkin> BirdSkinDatabase::GetBirdSkinFromData(const std::vector<const BirdSkinData*>& rows) {
  std::vector<BirdSkin> keys;
  keys.reserve(rows.size());
  for (const BirdSkinData* row : rows) keys.push_back(row->birdSkin);
  return keys;
}

}  // namespace economy
