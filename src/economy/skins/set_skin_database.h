#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/skins/skin_catalogue_base.h"
#include "economy/skins/skin_types.h"
#include "shell/profile/prefs_codec.h"

namespace shell {
class UseProfile;
}

namespace economy {

struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;

// A skin set: a bird skin with the branch skin and the theme of one visual
// id (the Witch bird, the Witch branch and the Witch theme). Stored as
// {"bird":{"idBird":5,"idSkin":4},"theme":36}.
struct SetSkin {
  BirdSkin bird;
  ThemeType theme = ThemeType::Default;

  // One match is enough: two sets are the same when they share the bird or
  // the theme (so no two offers ever share a part).
  bool Equals(const SetSkin& other) const { return bird == other.bird || theme == other.theme; }
};
SHELL_JSON_RECORD(SetSkin, bird, theme)

// The three rows of a set; a part is nullptr when its catalogue has no row.
struct SetSkinData {
  const BirdSkinData* bird = nullptr;
  const BranchSkinData* branch = nullptr;
  const ThemeSkinData* theme = nullptr;
};

// The designers' list of sets, the table "tables/SetSkinDatabase":
// {"listSetSkin": [{"bird": {"idBird", "idSkin"}, "theme": id}]}. Before the
// starter offer is completed the sets of theme Cyberpunk (the offer's own)
// are never offered. Main thread only.
class SetSkinDatabase : public skin_catalogue::Catalogue<SetSkinDatabase> {
 public:
  static constexpr std::string_view kResourceName = "tables/SetSkinDatabase";

  std::vector<SetSkin> listSetSkin;

  // A row with a bird key or theme id outside the catalogues' numbering is
  // left out with an error line.
  static std::optional<SetSkinDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The set the in-week offer stored, or nothing (none stored, or not a set).
  static std::optional<SetSkin> ReadStored(const shell::UseProfile& profile);

  // The set's rows in the running engine's catalogues.
  SetSkinData GetSetSkinData(const SetSkin& set) const;
  // All three parts are owned (a part without a row never is).
  bool IsFullyOwned(const SetSkin& set) const;
  // Some set the starter rule lets through is not fully owned.
  bool HasSetSkin() const;
  // A uniform pick among those sets; nothing when none is left.
  std::optional<SetSkin> GetRandomSetSkinData() const;

 private:
  std::vector<SetSkin> Offerable() const;
};

}  // namespace economy
