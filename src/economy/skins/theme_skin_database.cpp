#include "economy/skins/theme_skin_database.h"

#include "economy/data/table_json.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using shell::Json;

ThemeSkinData ReadRow(const Json& row) {
  ThemeSkinData data;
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

}  // namespace economy
