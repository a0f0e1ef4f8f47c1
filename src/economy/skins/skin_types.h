#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "economy/rewards/gift_type.h"
#include "shell/profile/prefs_codec.h"

namespace engine {
class Prefs;
}

namespace economy {

// The id space shared by branch skins and themes: a branch skin and a theme
// with the same id belong to one visual set (the Witch branch and the Witch
// theme are both 36). Ids are stored as their numbers.
enum class ThemeType : int32_t {
  Default = 0,
  Park = 1,
  MoonLight = 2,
  Greece = 3,
  Autumn = 4,
  China = 5,
  Nederland = 6,
  Summer = 7,
  Spring = 8,
  Winter = 9,
  Desert = 10,
  Cyberpunk = 11,
  Aqua = 12,
  DrStrange = 13,
  Asgard = 14,
  Batman = 15,
  StarkTower = 16,
  EventConnectBird = 17,
  Kestle = 18,
  Flash = 19,
  Joker = 20,
  Gwenpool = 21,
  EventTripleBird = 22,
  Rainbow = 23,
  Magician = 24,
  Mario = 25,
  Viking = 26,
  Cowboy = 27,
  Dungeon = 28,
  Dragon = 29,
  Chef = 30,
  Ghost = 31,
  Maroc = 32,
  China_2 = 33,
  Egypt = 34,
  Rome = 35,
  Witch = 36,
  Dracula = 37,
  ShoppingGirl = 38,
  FireFighter = 39,
  Police = 40,
  Matador = 41,
  Mechanic = 42,
  Death = 43,
  Santa = 44,
  Elf = 45,
  Reindeer = 46,
  Astronaut = 47,
  Pirate = 48,
};
inline constexpr int kThemeTypeCount = 49;

// "Witch"; "" for a value outside the enumeration.
std::string_view ThemeTypeName(ThemeType type);
std::optional<ThemeType> ThemeTypeFromName(std::string_view name);

// The key of a bird skin: the bird colour of the puzzle (1 to 10, the
// colour id + 1) and the look (0 is the colour's default look). Keys are
// compared field by field and kept in lists; they are never hash keys.
struct BirdSkin {
  int idBird = 0;
  int idSkin = 0;

  BirdSkin() = default;
  BirdSkin(int bird, int skin) : idBird(bird), idSkin(skin) {}

  bool Equals(const BirdSkin& other) const { return *this == other; }
  bool operator==(const BirdSkin&) const = default;

  // The bird of colour id c wears the key whose idBird is c + 1.
  static int IdBirdOfColour(int colourId) { return colourId + 1; }
  // The skeleton of this bird colour ("bird_3") and the skeletal skin of
  // this look ("skin-1" for the default look).
  std::string SkeletonName() const { return "bird_" + std::to_string(idBird); }
  std::string SkinName() const { return "skin-" + std::to_string(idSkin + 1); }
};
SHELL_JSON_RECORD(BirdSkin, idBird, idSkin)

// Which capacity of branch a branch look is for.
enum class TypeBranch : int32_t { Branch_4 = 0, Branch_5 = 1, Branch_6 = 2 };

std::string_view TypeBranchName(TypeBranch type);
std::optional<TypeBranch> TypeBranchFromName(std::string_view name);

// The rewarded ads watched so far for the skin that `kind` grants: kept raw
// in the store (they never move the save version) under
// "time_watched_special_video_" + the kind's name; 0 until the first.
std::string TimeWatchedKey(GiftType kind);
int ReadTimeWatched(engine::Prefs& store, GiftType kind);
// Writes and flushes.
void WriteTimeWatched(engine::Prefs& store, GiftType kind, int value);

}  // namespace economy
