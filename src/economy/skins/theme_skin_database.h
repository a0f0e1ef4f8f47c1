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

// One theme (the board's backdrop) of the catalogue.
struct ThemeSkinData : skin_catalogue::WatchCounter<ThemeSkinData> {
  // The theme's id, in ThemeType numbering.
  int id = 0;
  TypeBuy typeBuy = TypeBuy::Inapp;
  int timeWatch = 0;
  GiftType themeType = GiftType::None;
  TypePackIAP typePack{};
  // Template path of the backdrop view; "" when the icon is the backdrop.
  std::string viewTemplate;
  std::string icon;

  // The kind whose name keys the rewarded-ad counter.
  GiftType WatchKind() const { return themeType; }
};

// The designers' theme catalogue, the table "tables/ThemeSkinDatabase":
// {"listThemeSkinData": [{"id", "typeBuy", "timeWatch", "themeType",
// "typePack", "viewTemplate", "icon"}]}, enumeration values by name. The
// twin of BranchSkinDatabase: the same lookups and owned tests over the
// profile's owned themes and current theme. Main thread only.
class ThemeSkinDatabase : public skin_catalogue::Catalogue<ThemeSkinDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/ThemeSkinDatabase";

  std::vector<ThemeSkinData> listThemeSkinData;

  static std::optional<ThemeSkinDatabase> Parse(std::string_view text, std::string* error = nullptr);

  static std::vector<int> OwnedList(const shell::UseProfile& profile);

  const ThemeSkinData* GetThemeData(int id) const;
  const ThemeSkinData* GetThemeData(ThemeType id) const { return GetThemeData(static_cast<int>(id)); }
  const ThemeSkinData* GetThemeData(TypePackIAP typePack) const;
  const ThemeSkinData* GetThemeData(GiftType themeType) const;
  bool HasInList(TypePackIAP typePack) const { return GetThemeData(typePack) != nullptr; }

  bool OwnedThemeSkin(int id) const;
  bool OwnedThemeSkin(TypePackIAP typePack) const;
  bool HasUsedTheme(int id) const;

  // The twins of the branch catalogue's tests and pickers; the store ones
  // skip CyberpunkTheme until the starter offer is completed. The
  // special-video pick list carries the branch catalogue's name, as the
  // daily sale of both calls it.
  bool HasThemeCanBuy() const;
  bool HasThemeVideoCanBuy() const;
  bool HasThemeInappCanBuy() const;
  bool HasThemeSpecialVideoCanBuy() const;
  const ThemeSkinData* GetRandomVideoThemeData() const;
  std::vector<const ThemeSkinData*> GetRandomListIAPThemeData(int quantity) const;
  std::vector<int> GetRandomListIAPTheme(int quantity) const;
  std::vector<const ThemeSkinData*> GetRandomListSpecialBranchData(int quantity) const;
  std::vector<const ThemeSkinData*> GetRandomDailySale(int quantity, const std::vector<int>& oldList) const;
  // As GetRandomAccumBranchData, with the remembered theme.
  const ThemeSkinData* GetRandomAccumThemeData() const;
  std::vector<const ThemeSkinData*> GetNotOwnedSpecialVideoTheme() const;
  const ThemeSkinData* GetRandomIAPThemeData() const;
  std::vector<const ThemeSkinData*> GetRandomListIAPThemeData(int quantity, const std::vector<int>& oldList) const;

 private:
  skin_catalogue::UnownedRows<ThemeSkinData> Unowned() const;
};

}  // namespace economy
