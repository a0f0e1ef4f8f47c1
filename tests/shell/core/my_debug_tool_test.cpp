/*
 * Pins the exact text of colour tags and the JSON form of a small record, including the way back
 * from text to record. Parsing answers with an optional, so bad input shows as an empty result.
 */
#include "shell/core/my_debug_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/color_define.h"

namespace shell {
namespace {

TEST(MyDebugToolTest, ColourTagsUseTruncatedUpperCaseHex) {
  struct Case {
    engine::Color color;
    const char* text;
  };
  // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7F, where rounding
  // would give 80.
  for (const Case c : {Case{{0, 1, 0}, "<color=#00FF00>hi</color>"}, Case{{0.5f, 0, 0}, "<color=#7F0000>hi</color>"},
                       Case{{1, 1, 1}, "<color=#FFFFFF>hi</color>"}, Case{{0.1f, 0.2f, 0.3f}, "<color=#19334C>hi</color>"},
                       Case{ColorDefine::Lima, "<color=#81AF1E>hi</color>"},
                       Case{ColorDefine::DoDen, "<color=#540002>hi</color>"}}) {
    EXPECT_EQ(MyDebugTool::Color("hi", c.color), c.text);
  }
  EXPECT_EQ(MyDebugTool::Color("", {0, 0, 1}), "<color=#0000FF></color>");
}

struct Record {
  int level = 0;
  std::string name;
  std::vector<int> ids;
};
ENGINE_JSON_RECORD(Record, level, name, ids)

TEST(MyDebugToolTest, JsonRoundTripsARecord) {
  const Record record{12, "Robin", {3, 1}};
  const std::string compact = MyDebugTool::ToJson(record);
  // Keys come out in alphabetical order, not in the macro's order; the array keeps its own.
  EXPECT_EQ(compact, R"({"ids":[3,1],"level":12,"name":"Robin"})");
  const std::string pretty = MyDebugTool::ToJson(record, true);
  EXPECT_NE(pretty.find("\n    \"level\": 12"), std::string::npos) << pretty;

  auto back = MyDebugTool::FromJson<Record>(pretty);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->level, 12);
  EXPECT_EQ(back->name, "Robin");
  EXPECT_EQ(back->ids, (std::vector<int>{3, 1}));
}

TEST(MyDebugToolTest, BadJsonReadsAsNothing) {
  engine::Log::SetEcho(false);
  EXPECT_FALSE(MyDebugTool::FromJson<Record>("{not json").has_value());
  // Valid JSON still fails when a string stands where the field is an int.
  EXPECT_FALSE(MyDebugTool::FromJson<Record>(R"({"level":"high"})").has_value());
  engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace shell
