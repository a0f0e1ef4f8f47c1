/*
 * Parses the theme catalogue and answers which themes the player owns, can still get, or is
 * offered at random. Lookups go through IdRows over listThemeSkinData; the anything-left tests and
 * the pickers go through Unowned, which joins those rows with the profile's owned ids and starter
 * flag and filters them by way of buying. Returned row pointers point into listThemeSkinData, so
 * they hold only while that list is unchanged. Only GetRandomAccumThemeData writes to the profile.
 */
#include "economy/skins/theme_skin_database.h"

#include "economy/data/table_json.h"
#include "economy/skins/pick_list.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using shell::Json;

ThemeSkinData ReadRow(const Json& row) {
  ThemeSkinData data;
  // The id must be present; a row without timeWatch gets 0, and one without viewTemplate or icon
  // gets an empty string.
  data.id = row.at("id").get<int>();
  data.typeBuy = table_json::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.timeWatch = row.value("timeWatch", 0);
  data.themeType = table_json::ReadName(row, "themeType", &GiftTypeFromName);
  data.typePack = table_json::ReadName(row, "typePack", &TypePackIAPFromName);
  data.viewTemplate = row.value("viewTemplate", std::string());
  data.icon = row.value("icon", std::string());
  return data;
}

using Rows = skin_catalogue::IdRows<ThemeSkinData, &ThemeSkinData::themeType>;

}  // namespace

std::optional<ThemeSkinDatabase> ThemeSkinDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "listThemeSkinData", &ThemeSkinDatabase::listThemeSkinData,
                                &ReadRow, error);
}

std::vector<int> ThemeSkinDatabase::OwnedList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<int>(shell::StringHelper::OWNED_THEME, profile.OwnedThemeSkin());
}

const ThemeSkinData* ThemeSkinDatabase::GetThemeData(int id) const { return Rows(listThemeSkinData).ById(id); }

const ThemeSkinData* ThemeSkinDatabase::GetThemeData(TypePackIAP typePack) const {
  return Rows(listThemeSkinData).ByPack(typePack);
}

const ThemeSkinData* ThemeSkinDatabase::GetThemeData(GiftType themeType) const {
  return Rows(listThemeSkinData).ByKind(themeType);
}

bool ThemeSkinDatabase::OwnedThemeSkin(int id) const {
  return Rows(listThemeSkinData).Owned(OwnedList(shell::UseProfile::Current()), id);
}

bool ThemeSkinDatabase::OwnedThemeSkin(TypePackIAP typePack) const {
  return Rows(listThemeSkinData).Owned(OwnedList(shell::UseProfile::Current()), typePack);
}

bool ThemeSkinDatabase::HasUsedTheme(int id) const { return shell::UseProfile::Current().CurrentTheme() == id; }

// The result refers to this catalogue's list and captures this, so it must not outlive the
// catalogue. The owned ids are copied into the test, so a theme gained afterwards still counts as
// unowned in that result.
skin_catalogue::UnownedRows<ThemeSkinData> ThemeSkinDatabase::Unowned() const {
  const shell::UseProfile profile = shell::UseProfile::Current();
  return {listThemeSkinData,
          [this, owned = OwnedList(profile)](const ThemeSkinData& row) {
            return Rows(listThemeSkinData).Owned(owned, row.id);
          },
          [](const ThemeSkinData& row) { return row.themeType == GiftType::CyberpunkTheme; },
          profile.StarterPackIsCompleted()};
}

// Two queries, because the starter rule applies to the store rows alone: before the starter offer
// is completed an unowned CyberpunkTheme row of type Inapp does not count, while one of type Video
// would.
bool ThemeSkinDatabase::HasThemeCanBuy() const {
  const auto unowned = Unowned();
  return unowned.Any({TypeBuy::Video, TypeBuy::SpecialVideo}, false) || unowned.Any({TypeBuy::Inapp}, true);
}

bool ThemeSkinDatabase::HasThemeVideoCanBuy() const { return Unowned().Any({TypeBuy::Video}, false); }

bool ThemeSkinDatabase::HasThemeInappCanBuy() const { return Unowned().Any({TypeBuy::Inapp}, true); }

bool ThemeSkinDatabase::HasThemeSpecialVideoCanBuy() const { return Unowned().Any({TypeBuy::SpecialVideo}, false); }

const ThemeSkinData* ThemeSkinDatabase::GetRandomVideoThemeData() const {
  return pick_list::One(Unowned().Of({TypeBuy::Video}, false));
}

std::vector<const ThemeSkinData*> ThemeSkinDatabase::GetRandomListIAPThemeData(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::Inapp}, true), quantity);
}

std::vector<int> ThemeSkinDatabase::GetRandomListIAPTheme(int quantity) const {
  return skin_catalogue::IdsOf(GetRandomListIAPThemeData(quantity));
}

std::vector<const ThemeSkinData*> ThemeSkinDatabase::GetRandomListSpecialBranchData(int quantity) const {
  return pick_list::Pick(Unowned().Of({TypeBuy::SpecialVideo}, false), quantity);
}

// Both parameters are ignored, as DailySale fixes the size at three or fewer. With one
// special-video theme and plenty of store themes left, the store picker is asked again for 3 - 1 =
// 2.
std::vector<const ThemeSkinData*> ThemeSkinDatabase::GetRandomDailySale(int, const std::vector<int>&) const {
  return pick_list::DailySale<const ThemeSkinData*>([this](int n) { return GetRandomListIAPThemeData(n); },
                                                    [this](int n) { return GetRandomListSpecialBranchData(n); });
}

const ThemeSkinData* ThemeSkinDatabase::GetRandomAccumThemeData() const {
  shell::UseProfile profile = shell::UseProfile::Current();
  // -1 means no theme is remembered. Any other value settles the answer here, so a remembered id
  // without a row gives nullptr rather than a new pick.
  if (const int remembered = profile.CurrentRandomTheme(); remembered != -1) return GetThemeData(remembered);
  const ThemeSkinData* pick = GetRandomVideoThemeData();
  // With no unowned video theme nothing is stored, so the next call tries again.
  if (pick) profile.SetCurrentRandomTheme(pick->id);
  return pick;
}

std::vector<const ThemeSkinData*> ThemeSkinDatabase::GetNotOwnedSpecialVideoTheme() const {
  return Unowned().Of({TypeBuy::SpecialVideo}, false);
}

const ThemeSkinData* ThemeSkinDatabase::GetRandomIAPThemeData() const {
  return pick_list::One(Unowned().Of({TypeBuy::Inapp}, false));
}

std::vector<const ThemeSkinData*> ThemeSkinDatabase::GetRandomListIAPThemeData(int quantity,
                                                                               const std::vector<int>& oldList) const {
  // With unowned store rows 1, 2, 3, an oldList of {1, 2} and a quantity of 2, row 3 is the first
  // candidate, row 1 is added to reach two, and both are returned.
  return skin_catalogue::AvoidingEarlierPicks(Unowned().Of({TypeBuy::Inapp}, true), oldList, quantity);
}

}  // namespace economy
