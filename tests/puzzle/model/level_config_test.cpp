/*
 * Checks how level text becomes a LevelConfig, how a record is written back, and how records,
 * obstacle values and branch kinds are compared or converted. A parse gives either a record with
 * an empty error or no record with a message that says why. Absent keys and nulls read as zero,
 * while a value of the wrong kind rejects the whole text. The round-trip tests tie reader and
 * writer together, so a key or number format changed in one must be changed in the other.
 */
#include "puzzle/model/level_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "puzzle/model/board_rules.h"

namespace puzzle {
namespace {

using ::testing::HasSubstr;

// Both checks let the test go on, and value_or supplies an empty record when parsing failed, so
// callers never dereference a missing one. A later test that indexes into a list must still check
// its size first.
LevelConfig MustParse(const std::string& text) {
  LevelParse parse = ParseLevelConfig(text);
  EXPECT_TRUE(parse.config.has_value()) << text << "\n" << parse.error;
  EXPECT_TRUE(parse.error.empty());
  return parse.config.value_or(LevelConfig{});
}

TEST(LevelConfigParse, ReadsEveryFieldOfAFullFile) {
  const LevelConfig config = MustParse(R"({
    "standConfig": [
      {"idBirds": [1, 1, 2], "standData": {"type": 2, "numSlot": 6}, "side": 1},
      {"idBirds": [], "standData": {"type": 0, "numSlot": 4}, "side": 0}
    ],
    "extralsConfig": [
      {"type": 3,
       "positionData": {"posType": 0, "indexStand": 0, "indexBird": 1,
                        "localPosition": {"x": 0.5, "y": -1.25, "z": 2}},
       "extralValues": [4, 1.5],
       "birdParent": {"anything": true}, "standParent": 7}
    ]})");
  ASSERT_EQ(config.standConfig.size(), 2u);
  EXPECT_EQ(config.standConfig[0].idBirds, (std::vector<int>{1, 1, 2}));
  // The kinds count from 0 at Slot_4, so type 2 in the text is Slot_6.
  EXPECT_EQ(config.standConfig[0].standData, (StandData{TypeStand::Slot_6, 6}));
  EXPECT_EQ(config.standConfig[0].side, 1);
  EXPECT_TRUE(config.standConfig[1].idBirds.empty());
  ASSERT_EQ(config.extralsConfig.size(), 1u);
  const ExtralPlayData& egg = config.extralsConfig[0];
  EXPECT_EQ(egg.type, ExtralPlayType::EggLock);
  EXPECT_EQ(egg.positionData.posType, ExtralPlayPosition::InBird);
  EXPECT_EQ(egg.positionData.indexStand, 0);
  EXPECT_EQ(egg.positionData.indexBird, 1);
  // These three offsets are exact in binary, so comparing floats for equality is sound here. The z
  // is written as the whole number 2 and must still be accepted.
  EXPECT_EQ(egg.positionData.localPosition, (engine::Vec3{0.5f, -1.25f, 2.0f}));
  EXPECT_EQ(egg.extralValues, (std::vector<float>{4.0f, 1.5f}));
}

// A null inside a list keeps its place as a zero entry and is not dropped: [null, 2] reads as {0,
// 2}. Dropping it would shift every later bird, and obstacles refer to birds and branches by
// index.
TEST(LevelConfigParse, MissingKeysAndNullsReadAsZero) {
  struct Case {
    const char* text;
    LevelConfig expected;
  };
  const StandConfig zeroStand{};
  const std::vector<Case> cases = {
      {"{}", {}},
      {R"({"standConfig": []})", {}},
      {R"({"standConfig": [], "extralsConfig": []})", {}},
      {R"({"standConfig": null, "extralsConfig": null})", {}},
      {R"({"standConfig": [{}]})", {{zeroStand}, {}}},
      {R"({"standConfig": [null]})", {{zeroStand}, {}}},
      {R"({"standConfig": [{"idBirds": [3]}]})", {{StandConfig{{3}, {}, 0}}, {}}},
      {R"({"standConfig": [{"standData": {}}]})", {{zeroStand}, {}}},
      {R"({"standConfig": [{"idBirds": [null, 2]}]})", {{StandConfig{{0, 2}, {}, 0}}, {}}},
      {R"({"extralsConfig": [{}]})", {{}, {ExtralPlayData{}}}},
      {R"({"extralsConfig": [{"positionData": {"localPosition": {"y": 3}}}]})",
       {{}, {ExtralPlayData{ExtralPlayType::None, {ExtralPlayPosition::InBird, 0, 0, {0, 3, 0}}, {}}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MustParse(c.text), c.expected) << c.text;
  }
}

// The misspelt keys carry values that differ from the expected ones, so a match that ignored case
// would show up as a bird 9 or 5, a side of 1 or a different branch kind.
TEST(LevelConfigParse, KeysMatchExactlyAndUnknownKeysAreSkipped) {
  const LevelConfig config = MustParse(R"({
    "StandConfig": [{"idBirds": [9]}],
    "standconfig": [{"idBirds": [9]}],
    "standConfig": [{"IdBirds": [5], "idBirds": [1], "Side": 1, "standData": {"Type": 3, "numslot": 9}, "colour": "red"}],
    "version": 3, "EXTRALSCONFIG": [{"type": 1}]
  })");
  ASSERT_EQ(config.standConfig.size(), 1u);
  EXPECT_EQ(config.standConfig[0], (StandConfig{{1}, {TypeStand::Slot_4, 0}, 0}));
  EXPECT_TRUE(config.extralsConfig.empty());
}

// Truncation is told apart from rounding and from flooring: 2.9 gives 2, not 3, and -2.9 gives -2,
// not -3. The exponent form 1e2 is a whole number too, and a type of 1.99 becomes kind 1.
TEST(LevelConfigParse, WholeNumberFieldsTruncateFractionsTowardZero) {
  const LevelConfig config = MustParse(
      R"({"standConfig": [{"idBirds": [2.9, -2.9, 1e2], "standData": {"type": 1.99}, "side": -0.5}],
          "extralsConfig": [{"positionData": {"indexBird": 3.7}}]})");
  EXPECT_EQ(config.standConfig[0].idBirds, (std::vector<int>{2, -2, 100}));
  EXPECT_EQ(config.standConfig[0].standData.type, TypeStand::Slot_5);
  EXPECT_EQ(config.standConfig[0].side, 0);
  EXPECT_EQ(config.extralsConfig[0].positionData.indexBird, 3);
}

TEST(LevelConfigParse, NumSlotIsReadButOnlyTheKindDecidesTheCapacity) {
  const LevelConfig config = MustParse(
      R"({"standConfig": [{"idBirds": [0], "standData": {"type": 0, "numSlot": 8}},
                          {"idBirds": [0], "standData": {"type": 0, "numSlot": 4}}]})");
  EXPECT_EQ(config.standConfig[0].standData.numSlot, 8);
  const Board board = Board::FromLevel(config);
  // The two branches differ only in numSlot, 8 against 4, so equal stands show that the number
  // never reaches the board.
  EXPECT_EQ(board.stands[0], board.stands[1]);
  EXPECT_EQ(board.stands[0].capacity, 4);
}

// Messages give the path to the bad value, with indices from 0. The limits are those of the target
// type: 2147483648 is one more than an int holds and must be refused, not wrapped, and 1e39 is
// beyond a float's range of about 3.4e38. 1e400 does not even fit a double, so it is reported as
// an overflow.
TEST(LevelConfigParse, TextThatIsNoLevelRecordGivesNoRecordAndSaysWhy) {
  struct Case {
    // A std::string is needed for the row that ends in a zero byte; a C string would stop at that
    // byte and the text would look like a valid level.
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"", "parse error"},
      {"{", "parse error"},
      {"{\"standConfig\": [}", "parse error"},
      {"{\"standConfig\": [{\"idBirds\": [1, 2,]}]}", "parse error"},
      {"{\"standConfig\": [{\"idBirds\": [NaN]}]}", "parse error"},
      {"{\"standConfig\": [{\"idBirds\": [Infinity]}]}", "parse error"},
      {"{} trailing", "parse error"},
      {"[]", "expected an object"},
      {"null", "expected an object"},
      {"42", "expected an object"},
      {"{\"standConfig\": {}}", "standConfig: expected a list"},
      {"{\"standConfig\": \"abc\"}", "standConfig: expected a list"},
      {"{\"standConfig\": [5]}", "standConfig[0]: expected an object"},
      {"{\"standConfig\": [{}, {\"idBirds\": \"1,2\"}]}", "standConfig[1].idBirds: expected a list"},
      {"{\"standConfig\": [{\"idBirds\": [1, \"2\"]}]}", "standConfig[0].idBirds[1]: expected a number"},
      {"{\"standConfig\": [{\"idBirds\": [true]}]}", "standConfig[0].idBirds[0]: expected a number"},
      {"{\"standConfig\": [{\"standData\": []}]}", "standConfig[0].standData: expected an object"},
      {"{\"standConfig\": [{\"side\": 2147483648}]}", "standConfig[0].side: number out of range"},
      {"{\"standConfig\": [{\"side\": -2147483649}]}", "standConfig[0].side: number out of range"},
      {"{\"standConfig\": [{\"side\": 18446744073709551615}]}", "standConfig[0].side: number out of range"},
      {"{\"standConfig\": [{\"side\": 1e300}]}", "standConfig[0].side: number out of range"},
      {"{\"standConfig\": [{\"idBirds\": [1e400]}]}", "overflow"},
      {"{\"extralsConfig\": [{\"extralValues\": [1, 1e39]}]}", "extralsConfig[0].extralValues[1]: number out of range"},
      {"{\"extralsConfig\": [{\"extralValues\": 3}]}", "extralsConfig[0].extralValues: expected a list"},
      {"{\"extralsConfig\": [{\"positionData\": {\"localPosition\": {\"x\": \"0\"}}}]}",
       "extralsConfig[0].positionData.localPosition.x: expected a number"},
      {std::string("{\"standConfig\": [{\"idBirds\": [1]}]}") + std::string(1, '\0'), "parse error"},
      {"{\"a\": \"\xff\"}", "parse error"},
  };
  for (const Case& c : cases) {
    const LevelParse parse = ParseLevelConfig(c.text);
    EXPECT_FALSE(parse.config.has_value()) << c.text;
    // Only part of the message is compared, so the wording around it may change without breaking
    // the table.
    EXPECT_THAT(parse.error, HasSubstr(c.error)) << c.text;
  }
}

// What matters is that the calls return at all: a reader that recursed once per bracket could
// exhaust the stack at 200000 levels. The first text is balanced but holds a list where a branch
// object belongs; the second never closes.
TEST(LevelConfigParse, DeepNestingAndLongInputsAreHandledWithoutARecord) {
  const std::string deep = "{\"standConfig\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
  EXPECT_FALSE(ParseLevelConfig(deep).config.has_value());
  const std::string unclosed(100000, '{');
  EXPECT_FALSE(ParseLevelConfig(unclosed).config.has_value());
  // Nesting inside a key the reader skips does not matter.
  const std::string skipped = "{\"other\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_TRUE(ParseLevelConfig(skipped).config.has_value());
}

// The text is compared byte for byte, so key order and spacing are fixed. Floats use a short form
// that keeps the decimal point: 0.1f is written as 0.1, not as the longer decimal its double value
// would give, and -2 as -2.0.
TEST(LevelConfigWrite, WritesEveryFieldInTheFileOrderOnOneLine) {
  LevelConfig config;
  config.standConfig = {{{0, 1}, {TypeStand::Slot_5, 5}, 1}};
  config.extralsConfig = {{ExtralPlayType::SleepBird, {ExtralPlayPosition::InStand, 2, 1, {0.1f, -2.0f, 0.0f}}, {3.0f, 0.25f}}};
  EXPECT_EQ(WriteLevelConfig(config),
            R"({"standConfig":[{"idBirds":[0,1],"standData":{"type":1,"numSlot":5},"side":1}],)"
            R"("extralsConfig":[{"type":4,"positionData":{"posType":1,"indexStand":2,"indexBird":1,)"
            R"("localPosition":{"x":0.1,"y":-2.0,"z":0.0}},"extralValues":[3.0,0.25]}]})");
  // Empty lists are written out, not left out, although the reader would accept a missing key.
  EXPECT_EQ(WriteLevelConfig(LevelConfig{}), R"({"standConfig":[],"extralsConfig":[]})");
}

// Kinds outside their enums, such as 17 and 99, must survive as plain numbers and not be clamped.
// The floats sit at the edges of the format, from the smallest denormal to nearly the largest
// value, where too few written digits would change the value read back.
TEST(LevelConfigWrite, ReadingTheWrittenTextGivesTheSameRecord) {
  LevelConfig config;
  config.standConfig = {{{9, 0, kEggColour}, {static_cast<TypeStand>(17), -3}, 2}, {{}, {TypeStand::Slot_8, 8}, 0}};
  config.extralsConfig = {
      {static_cast<ExtralPlayType>(99), {static_cast<ExtralPlayPosition>(2), -1, INT_MAX, {1e-7f, 3.4e38f, -0.0f}}, {}},
      {ExtralPlayType::Boom, {}, {std::numeric_limits<float>::denorm_min(), -123456.789f, 1.0f / 3.0f}},
  };
  const std::string text = WriteLevelConfig(config);
  EXPECT_EQ(MustParse(text), config);
  // Comparing the text as well catches what float equality hides: -0.0 equals 0.0, so a sign lost
  // while reading would show only here.
  EXPECT_EQ(WriteLevelConfig(MustParse(text)), text);
}

// A narrower comparison than ==: side, branch kind, placement kind and offset may differ, while
// order and list lengths still count. The value row changes 1.0 to 1.5, which truncate to the same
// int, so values are compared as floats.
TEST(LevelConfigEquals2, ComparesBirdsAndObstacleIndicesAndValuesOnly) {
  LevelConfig base;
  base.standConfig = {{{0, 1, 1}, {TypeStand::Slot_4, 4}, 0}, {{}, {TypeStand::Slot_4, 4}, 1}};
  base.extralsConfig = {{ExtralPlayType::EggLock, {ExtralPlayPosition::InBird, 0, 1, {0, 0, 0}}, {2.0f, 1.0f}}};

  struct Case {
    const char* change;
    // The lambdas capture nothing, so they convert to a plain function pointer.
    void (*apply)(LevelConfig&);
    bool equal;
  };
  const std::vector<Case> cases = {
      {"nothing", [](LevelConfig&) {}, true},
      {"a side", [](LevelConfig& c) { c.standConfig[1].side = 0; }, true},
      {"a branch kind", [](LevelConfig& c) { c.standConfig[0].standData = {TypeStand::Slot_6, 6}; }, true},
      {"a placement kind", [](LevelConfig& c) { c.extralsConfig[0].positionData.posType = ExtralPlayPosition::InStand; }, true},
      {"an offset", [](LevelConfig& c) { c.extralsConfig[0].positionData.localPosition = {1, 2, 3}; }, true},
      {"a colour", [](LevelConfig& c) { c.standConfig[0].idBirds[2] = 2; }, false},
      {"the bird order", [](LevelConfig& c) { c.standConfig[0].idBirds = {1, 0, 1}; }, false},
      {"a bird more", [](LevelConfig& c) { c.standConfig[1].idBirds = {0}; }, false},
      {"a branch more", [](LevelConfig& c) { c.standConfig.push_back({}); }, false},
      {"an obstacle more", [](LevelConfig& c) { c.extralsConfig.push_back({}); }, false},
      {"no obstacles", [](LevelConfig& c) { c.extralsConfig.clear(); }, false},
      {"an obstacle kind", [](LevelConfig& c) { c.extralsConfig[0].type = ExtralPlayType::LockBird; }, false},
      {"a bird index", [](LevelConfig& c) { c.extralsConfig[0].positionData.indexBird = 0; }, false},
      {"a branch index", [](LevelConfig& c) { c.extralsConfig[0].positionData.indexStand = 1; }, false},
      {"a value", [](LevelConfig& c) { c.extralsConfig[0].extralValues[1] = 1.5f; }, false},
      {"a value fewer", [](LevelConfig& c) { c.extralsConfig[0].extralValues.pop_back(); }, false},
  };
  for (const Case& c : cases) {
    // Each row starts from a fresh copy, so changes do not pile up from one row to the next.
    LevelConfig changed = base;
    c.apply(changed);
    EXPECT_EQ(base.Equals2(changed), c.equal) << c.change;
    // The reverse call catches a comparison that walks only its own lists and so misses an extra
    // branch or obstacle on the other side.
    EXPECT_EQ(changed.Equals2(base), c.equal) << c.change;
  }
}

// NaN becomes 0, and values beyond the int range stop at its nearest end. A bare cast of such
// floats is undefined behaviour in C++, so the range has to be tested before converting.
TEST(ExtralValueAsInt, TruncatesTowardZeroAndStaysInRange) {
  EXPECT_EQ(ExtralValueAsInt(2.9f), 2);
  EXPECT_EQ(ExtralValueAsInt(-2.9f), -2);
  EXPECT_EQ(ExtralValueAsInt(0.0f), 0);
  EXPECT_EQ(ExtralValueAsInt(std::nanf("")), 0);
  EXPECT_EQ(ExtralValueAsInt(1e30f), INT_MAX);
  EXPECT_EQ(ExtralValueAsInt(-1e30f), INT_MIN);
  EXPECT_EQ(ExtralValueAsInt(std::numeric_limits<float>::infinity()), INT_MAX);
}

// Slots are the kind plus 4, with the kind held between 0 and 4: kind 5 gives 8 slots and kind -1
// gives 4. ClampStandKind takes the number of templates, so Slot_7, which is kind 3, becomes kind
// 2 when there are three; with none it falls back to kind 0.
TEST(StandKinds, ClampIntoTheTemplatesAndGiveTheirSlots) {
  EXPECT_EQ(SlotCountOf(TypeStand::Slot_4), 4);
  EXPECT_EQ(SlotCountOf(TypeStand::Slot_8), 8);
  EXPECT_EQ(SlotCountOf(static_cast<TypeStand>(5)), 8);
  EXPECT_EQ(SlotCountOf(static_cast<TypeStand>(-1)), 4);
  EXPECT_EQ(ClampStandKind(TypeStand::Slot_7, 3), TypeStand::Slot_6);
  EXPECT_EQ(ClampStandKind(TypeStand::Slot_7, 0), TypeStand::Slot_4);
  EXPECT_EQ(SkinBirdId(0), 1);
}

}  // namespace
}  // namespace puzzle
