/*
 * Reads the table of skin sets and decides which of them can still be offered to the player. A set
 * holds just two keys; its rows and the ownership of its parts come from the bird, branch and
 * theme catalogues of the running engine, so no ownership is kept here. A pick filters the list by
 * the starter flag and the ownership test, then draws from what is left.
 */
#include "economy/skins/set_skin_database.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "economy/data/table_json.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/pick_list.h"
#include "economy/skins/theme_skin_database.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

using shell::Json;

SetSkin ReadRow(const Json& row) {
  const Json& bird = row.at("bird");
  SetSkin set;
  set.bird = BirdSkin(bird.at("idBird").get<int>(), bird.at("idSkin").get<int>());
  const int theme = row.at("theme").get<int>();
  // Bird ids run from 1 to 10 and looks start at 0, so {5, 4} passes while {0, 4} and {11, 0}
  // throw.
  if (set.bird.idBird < 1 || set.bird.idBird > 10 || set.bird.idSkin < 0) {
    throw std::invalid_argument("no such bird skin");
  }
  // The range test comes before the cast, so the set gets a named theme: 48 passes, 49 throws.
  if (theme < 0 || theme >= kThemeTypeCount) throw std::invalid_argument("no such theme id");
  set.theme = static_cast<ThemeType>(theme);
  return set;
}

}  // namespace

std::optional<SetSkinDatabase> SetSkinDatabase::Parse(std::string_view text, std::string* error) {
  return table_json::ParseTable(kResourceName, text, "listSetSkin", &SetSkinDatabase::listSetSkin, &ReadRow, error);
}

std::optional<SetSkin> SetSkinDatabase::ReadStored(const shell::UseProfile& profile) {
  const std::string text = profile.CurrentRandomSetSkin();
  std::optional<Json> json = shell::ParseStoredJson(shell::StringHelper::CURRENT_RANDOM_SET_SKIN, text);
  if (!json) return std::nullopt;
  // Stored text can be valid JSON and still not be a set, so the conversion has its own catch,
  // which reports the value and answers as if nothing were stored.
  try {
    return json->get<SetSkin>();
  } catch (const std::exception& error) {
    shell::VersionedPrefs::ReportBadValue(shell::StringHelper::CURRENT_RANDOM_SET_SKIN,
                                          std::string("holds no skin set (") + error.what() + ")");
    return std::nullopt;
  }
}

SetSkinData SetSkinDatabase::GetSetSkinData(const SetSkin& set) const {
  engine::Engine& engine = engine::Engine::Current();
  return SetSkinData{BirdSkinDatabase::Of(engine).GetBirdSkinData(set.bird),
                     BranchSkinDatabase::Of(engine).GetBranchSkinData(set.theme),
                     ThemeSkinDatabase::Of(engine).GetThemeData(set.theme)};
}

bool SetSkinDatabase::IsFullyOwned(const SetSkin& set) const {
  engine::Engine& engine = engine::Engine::Current();
  const SetSkinData rows = GetSetSkinData(set);
  // The three null tests come first because the ownership calls dereference the rows.
  return rows.bird && rows.branch && rows.theme && BirdSkinDatabase::Of(engine).OwnedBirdSkin(rows.bird->birdSkin) &&
         BranchSkinDatabase::Of(engine).OwnedBranchSkin(rows.branch->id) &&
         ThemeSkinDatabase::Of(engine).OwnedThemeSkin(rows.theme->id);
}

std::vector<SetSkin> SetSkinDatabase::Offerable() const {
  const bool starterDone = shell::UseProfile::Current().StarterPackIsCompleted();
  std::vector<SetSkin> sets;
  for (const SetSkin& set : listSetSkin) {
    if (!starterDone && set.theme == ThemeType::Cyberpunk) continue;
    if (!IsFullyOwned(set)) sets.push_back(set);
  }
  return sets;
}

bool SetSkinDatabase::HasSetSkin() const { return !Offerable().empty(); }

std::optional<SetSkin> SetSkinDatabase::GetRandomSetSkinData() const {
  // With one set left Pick returns it without a draw; with three it draws one index from 0 to 2.
  std::vector<SetSkin> sets = pick_list::Pick(Offerable(), 1);
  if (sets.empty()) return std::nullopt;
  return sets.front();
}

}  // namespace economy
