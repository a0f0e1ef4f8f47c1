/*
 * Feeds hand-written JSON to the Parse and SetData of the two player records and checks three
 * places: the returned optional, the error log and the current profile. Parse answers without
 * storing, while SetData stands for a download and would write into the profile if it accepted the
 * text. Both tests pair refused text with text that must still read, so a limit set too tight
 * fails as well.
 */
#include "online/cloud_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "online/home_decor_player_data.h"
#include "online/player_data.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "shell/profile/use_profile.h"
#include "support/log_capture.h"

namespace online {
namespace {

using Level = engine::Log::Level;
using shell::UseProfile;

// Texts from the backend that read as JSON but that no record holds: each is
// refused whole, with one line naming the record and what failed, and a
// download of it changes nothing.
class RecordTextTest : public ::testing::Test {
 protected:
  RecordTextTest() { device::LocalDevice::InstallOn(app.engine()); }

  // Declared before app, so it is listening while the engine is built and outlives it.
  test_support::LogCapture log;
  engine::HeadlessApp app;
};

// Nested(2) gives "[[]]". The brackets balance, so depth is the one thing wrong with the text.
std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST_F(RecordTextTest, NumbersAnIntCannotTakeRefuseTheRecordAndTheRangeItselfReads) {
  struct Case {
    const char* text;
    std::optional<int> coin;  // nothing: refused
  };
  // 2147483647.5 lies above INT_MAX yet reads as INT_MAX, because the fraction is dropped;
  // 2147483648 is refused. The two list rows show that elements are checked like plain fields.
  const Case cases[] = {
      {R"({"coin":2147483647})", INT_MAX},
      {R"({"coin":-2147483648})", INT_MIN},
      {R"({"coin":2147483647.5})", INT_MAX},
      {R"({"coin":2147483648})", std::nullopt},
      {R"({"coin":-2147483649})", std::nullopt},
      {R"({"coin":18446744073709551615})", std::nullopt},
      {R"({"coin":1e308})", std::nullopt},
      {R"({"coin":-3e9})", std::nullopt},
      {R"({"listPiece":[1,2,4294967296]})", std::nullopt},
      {R"({"listBirdLevel":[1e40]})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int coin = UseProfile::Current().Coin();
    // The log keeps lines from earlier cases, so each case compares against its own starting
    // count.
    const int before = log.Count("Parse HomeDecorPlayerData: ", Level::kError);
    const std::optional<HomeDecorPlayerData> parsed = HomeDecorPlayerData().Parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.coin.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->coin, *c.coin);
      continue;
    }
    EXPECT_EQ(log.Count("Parse HomeDecorPlayerData: ", Level::kError) - before, 1);
    EXPECT_TRUE(log.Has("holds a number beyond an int", Level::kError));
    HomeDecorPlayerData().SetData(std::string_view(c.text));
    EXPECT_EQ(UseProfile::Current().Coin(), coin);
  }
  const int level = UseProfile::Current().CurrentLevel();
  PlayerData().SetData(std::string_view(R"({"currentLevel":1e300,"scorePVP":5})"));
  EXPECT_EQ(UseProfile::Current().CurrentLevel(), level);
  EXPECT_EQ(log.Count("Parse PlayerData: \"currentLevel\" holds a number beyond an int", Level::kError), 1);
}

TEST_F(RecordTextTest, TextNestedDeeperThanARecordIsRefusedWithoutExhaustingTheStack) {
  const std::string shaped = R"({"currentBird":[{"idBird":1,"idSkin":3}],"lsOwnedBirdSkin":[]})";
  const std::optional<PlayerData> parsed = PlayerData().Parse(shaped);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->currentBird, shell::Json::parse(R"([{"idBird":1,"idSkin":3}])"));

  // With the enclosing object these are 21 and 200001 levels. The first shows a real depth limit,
  // the second would overrun a parser that recurses per level.
  for (int levels : {20, 200000}) {
    SCOPED_TRACE(levels);
    const int before = log.Count("nested deeper than a record", Level::kError);
    EXPECT_FALSE(PlayerData().Parse("{\"currentBird\":" + Nested(levels) + "}"));
    EXPECT_FALSE(HomeDecorPlayerData().Parse("{\"listOwnedDecor\":" + Nested(levels) + "}"));
    EXPECT_EQ(log.Count("nested deeper than a record", Level::kError) - before, 2);
  }
}

}  // namespace
}  // namespace online
