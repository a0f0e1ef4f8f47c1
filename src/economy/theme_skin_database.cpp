/*
 * Turns the theme table's JSON into rows, keeps one table per engine and answers lookups by id,
 * pack or reward kind. The table holds catalogue rows only; which themes are owned or in use is
 * read from the current profile at each question, so the answers follow the profile without a
 * reload. Of hands out the engine's table, and Install puts another in its place.
 */
#include "economy/theme_skin_database.h"

#include <algorithm>

#include "economy/skin_table_json.h"
#include "platform/engine/engine.h"
#include "shell/use_profile.h"

namespace economy {
namespace {

using shell::Json;

// A row without an id throws. timeWatch, viewTemplate and icon may be missing and then read as 0
// or empty text.
ThemeSkinData ReadRow(const Json& row) {
  ThemeSkinData data;
  data.id = row.at("id").get<int>();
  data.typeBuy = skin_table::ReadName(row, "typeBuy", &TypeBuyFromName);
  data.timeWatch = row.value("timeWatch", 0);
  data.themeType = skin_table::ReadName(row, "themeType", &GiftTypeFromName);
  data.typePack = skin_table::ReadName(row, "typePack", &TypePackIAPFromName);
  data.viewTemplate = row.value("viewTemplate", std::string());
  data.icon = row.value("icon", std::string());
  return data;
}

struct Slot {
  explicit Slot(engine::Engine& engine) : table(ThemeSkinDatabase::Load(engine.resources())) {}
  ThemeSkinDatabase table;
};

// Searches from the back, so the last of several matching rows wins: with ids 3, 5, 3 a search for
// 3 gives the third row. The pointer leads into the table's own vector and must not be kept across
// an Install.
template <typename Match>
const ThemeSkinData* LastMatch(const std::vector<ThemeSkinData>& rows, Match match) {
  auto found = std::find_if(rows.rbegin(), rows.rend(), match);
  return found == rows.rend() ? nullptr : &*found;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

int ThemeSkinData::TimeWatched() const { return TimeWatched(engine::Engine::Current().prefs()); }

void ThemeSkinData::SetTimeWatched(int value) const { SetTimeWatched(engine::Engine::Current().prefs(), value); }

std::optional<ThemeSkinDatabase> ThemeSkinDatabase::Parse(std::string_view text, std::string* error) {
  auto rows = skin_table::ReadRows<ThemeSkinData>(kResourceName, text, "listThemeSkinData", &ReadRow, error);
  if (!rows) return std::nullopt;
  ThemeSkinDatabase table;
  table.listThemeSkinData = std::move(*rows);
  return table;
}

ThemeSkinDatabase ThemeSkinDatabase::Load(engine::Resources& resources) {
  return skin_table::LoadTable<ThemeSkinDatabase>(resources, kResourceName, &Parse);
}

const ThemeSkinDatabase& ThemeSkinDatabase::Of(engine::Engine& engine) { return engine.Extension<Slot>().table; }

const ThemeSkinDatabase& ThemeSkinDatabase::Current() { return Of(engine::Engine::Current()); }

void ThemeSkinDatabase::Install(engine::Engine& engine, ThemeSkinDatabase table) {
  engine.Extension<Slot>().table = std::move(table);
}

std::vector<int> ThemeSkinDatabase::OwnedList(const shell::UseProfile& profile) {
  return shell::ReadJsonList<int>(shell::StringHelper::OWNED_THEME, profile.OwnedThemeSkin());
}

const ThemeSkinData* ThemeSkinDatabase::GetThemeData(int id) const {
  return LastMatch(listThemeSkinData, [&](const ThemeSkinData& row) { return row.id == id; });
}

const ThemeSkinData* ThemeSkinDatabase::GetThemeData(TypePackIAP typePack) const {
  return LastMatch(listThemeSkinData, [&](const ThemeSkinData& row) { return row.typePack == typePack; });
}

const ThemeSkinData* ThemeSkinDatabase::GetThemeData(GiftType themeType) const {
  return LastMatch(listThemeSkinData, [&](const ThemeSkinData& row) { return row.themeType == themeType; });
}

// An owned id that has no row in the table counts as not owned.
bool ThemeSkinDatabase::OwnedThemeSkin(int id) const {
  return GetThemeData(id) && Contains(OwnedList(shell::UseProfile::Current()), id);
}

// One owned row of the pack is enough. If row 4 and, after it, row 7 share a pack and the player
// owns 4, this is true although GetThemeData gives row 7. The owned list is read once, ahead of
// the loop, rather than again for each row.
bool ThemeSkinDatabase::OwnedThemeSkin(TypePackIAP typePack) const {
  const std::vector<int> owned = OwnedList(shell::UseProfile::Current());
  return std::any_of(listThemeSkinData.begin(), listThemeSkinData.end(), [&](const ThemeSkinData& row) {
    return row.typePack == typePack && Contains(owned, row.id);
  });
}

bool ThemeSkinDatabase::HasUsedTheme(int id) const { return shell::UseProfile::Current().CurrentTheme() == id; }

}  // namespace economy
