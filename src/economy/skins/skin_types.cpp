/*
 * Translates theme and branch types to and from their names, and keeps the rewarded-ad counters in
 * the prefs store. Both name tables are indexed by enum value, so the two directions of a
 * translation share one table and cannot disagree. Reading and writing a counter build the same
 * key from the gift kind's name.
 */
#include "economy/skins/skin_types.h"

#include <array>

#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace economy {
namespace {

// Entry i must name enum value i (36 is "Witch"); a missing entry would still compile, shift the
// later names and leave an empty one at the end.
constexpr std::array<std::string_view, kThemeTypeCount> kThemeNames = {
    "Default",
    "Park",
    "MoonLight",
    "Greece",
    "Autumn",
    "China",
    "Nederland",
    "Summer",
    "Spring",
    "Winter",
    "Desert",
    "Cyberpunk",
    "Aqua",
    "DrStrange",
    "Asgard",
    "Batman",
    "StarkTower",
    "EventConnectBird",
    "Kestle",
    "Flash",
    "Joker",
    "Gwenpool",
    "EventTripleBird",
    "Rainbow",
    "Magician",
    "Mario",
    "Viking",
    "Cowboy",
    "Dungeon",
    "Dragon",
    "Chef",
    "Ghost",
    "Maroc",
    "China_2",
    "Egypt",
    "Rome",
    "Witch",
    "Dracula",
    "ShoppingGirl",
    "FireFighter",
    "Police",
    "Matador",
    "Mechanic",
    "Death",
    "Santa",
    "Elf",
    "Reindeer",
    "Astronaut",
    "Pirate",
};

constexpr std::array<std::string_view, 3> kBranchNames = {"Branch_4", "Branch_5", "Branch_6"};

}  // namespace

std::string_view ThemeTypeName(ThemeType type) {
  // A negative value becomes a huge size_t, so the single upper-bound test below rejects both
  // ends: -1 and 49 each give an empty name.
  const auto index = static_cast<size_t>(type);
  return index < kThemeNames.size() ? kThemeNames[index] : std::string_view();
}

std::optional<ThemeType> ThemeTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kThemeNames.size(); ++i) {
    if (kThemeNames[i] == name) return static_cast<ThemeType>(i);
  }
  return std::nullopt;
}

std::string_view TypeBranchName(TypeBranch type) {
  const auto index = static_cast<size_t>(type);
  return index < kBranchNames.size() ? kBranchNames[index] : std::string_view();
}

std::optional<TypeBranch> TypeBranchFromName(std::string_view name) {
  for (size_t i = 0; i < kBranchNames.size(); ++i) {
    if (kBranchNames[i] == name) return static_cast<TypeBranch>(i);
  }
  return std::nullopt;
}

// Renaming a gift kind changes its key, so a count stored under the old name would read as 0.
std::string TimeWatchedKey(GiftType kind) {
  return std::string(shell::StringHelper::TIME_WATCHED_SPECIAL_VIDEO_) + GiftTypeName(kind);
}

int ReadTimeWatched(engine::Prefs& store, GiftType kind) {
  return shell::VersionedPrefs(store).GetInt(TimeWatchedKey(kind), 0);
}

void WriteTimeWatched(engine::Prefs& store, GiftType kind, int value) {
  shell::VersionedPrefs prefs(store);
  prefs.Write(shell::WriteMode::kRaw, TimeWatchedKey(kind), value);
  prefs.Save();
}

}  // namespace economy
