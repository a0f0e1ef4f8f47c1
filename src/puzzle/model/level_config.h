#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/math.h"

// The level-file record: what one "Levels/Level_{n}" text holds. Plain data
// with no engine services, so the level tools and the parser's fuzz target
// use it without a running engine.
namespace puzzle {

// Bird templates, one per colour id 0 .. kBirdColourCount - 1. The bird-skin
// catalogue numbers the same colours from 1 (see SkinBirdId).
inline constexpr int kBirdColourCount = 10;
// The colour of a bird while an egg hides it; a branch whose top bird shows it
// takes any colour on top.
inline constexpr int kEggColour = -100;

constexpr int SkinBirdId(int colourId) { return colourId + 1; }

// Capacity class of a branch; selects the branch template by index.
enum class TypeStand : int { Slot_4 = 0, Slot_5 = 1, Slot_6 = 2, Slot_7 = 3, Slot_8 = 4 };
inline constexpr int kStandKindCount = 5;

// A file may carry any number here; the loader clamps it into the templates
// it has, so a kind beyond the last template uses the last one.
constexpr TypeStand ClampStandKind(TypeStand raw, int templateCount = kStandKindCount) {
  const int last = templateCount > 0 ? templateCount - 1 : 0;
  const int value = static_cast<int>(raw);
  return static_cast<TypeStand>(value < 0 ? 0 : (value > last ? last : value));
}

// Perch slots of the branch template of a kind (clamped as the loader does).
// The game takes a branch's capacity from its template, never from the file.
constexpr int SlotCountOf(TypeStand kind) { return 4 + static_cast<int>(ClampStandKind(kind)); }

enum class ExtralPlayType : int { None = 0, Boom = 1, LockBird = 2, EggLock = 3, SleepBird = 4, LockStand = 5 };
enum class ExtralPlayPosition : int { InBird = 0, InStand = 1, InGamePlay = 2 };

struct StandData {
  TypeStand type = TypeStand::Slot_4;
  // Written for people reading the file; the game ignores it.
  int numSlot = 0;
  bool operator==(const StandData&) const = default;
};

struct StandConfig {
  // Colour ids, bottom bird first; back() is the top bird.
  std::vector<int> idBirds;
  StandData standData;
  // 0 left column, 1 right; other values count as right for the column size
  // but are built in the left column.
  int side = 0;
  bool operator==(const StandConfig&) const = default;
};

struct ExtralPositionData {
  ExtralPlayPosition posType = ExtralPlayPosition::InBird;
  int indexStand = 0;
  // Counted from the top bird (0 = last id of that branch's idBirds).
  int indexBird = 0;
  engine::Vec3 localPosition;
  bool operator==(const ExtralPositionData&) const = default;
};

struct ExtralPlayData {
  ExtralPlayType type = ExtralPlayType::None;
  ExtralPositionData positionData;
  // Meaning depends on the kind; values used as indices or colours go
  // through ExtralValueAsInt.
  std::vector<float> extralValues;
  bool operator==(const ExtralPlayData&) const = default;
};

struct LevelConfig {
  std::vector<StandConfig> standConfig;
  std::vector<ExtralPlayData> extralsConfig;

  // The designers' comparison of two levels: bird lists of every branch and,
  // for every obstacle, its kind, indices and values. Sides, branch kinds,
  // placement kinds and offsets do not take part.
  bool Equals2(const LevelConfig& other) const;

  bool operator==(const LevelConfig&) const = default;
};

// A float of the file used as an index or colour: truncated toward zero;
// NaN reads 0 and values beyond the int range read the nearest int.
int ExtralValueAsInt(float value);

struct LevelParse {
  // Nothing when the text is not a level record.
  std::optional<LevelConfig> config;
  // Why there is no record (empty when there is one).
  std::string error;
};

// Reads a level file. Keys match exactly (case included); unknown keys are
// skipped; a missing key or a null value reads as zero (0, an empty list, a
// record of zeros). An int field given a fractional number is truncated
// toward zero. Text that is not JSON, a value of the wrong type, or a number
// outside the range of its field gives no record. Never throws.
LevelParse ParseLevelConfig(std::string_view text);

// The file text the level tools write: every field in the file's order, on
// one line with no spaces. Reading it back gives an equal record.
std::string WriteLevelConfig(const LevelConfig& config);

}  // namespace puzzle
