/*
 * Checks how the local analytics service records events, user properties and user ids, both in
 * memory and in a log file. A test sends them through the platform's analytics object, then reads
 * the file back one JSON object per line and compares it with records(). The two differ on
 * purpose: ids and tokens are hashed in the file but kept as sent in memory. The last test checks
 * the naming rules directly, without a platform.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/device/log_hash.h"
#include "platform/engine/data/json.h"
#include "platform/remote/local_remote_platform.h"
#include "platform/remote/support/remote_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace remote {
namespace {

using test_support::LogCapture;
using test_support::TempFolder;
using testing::RemoteRun;

// A missing file gives an empty list and no error. Parsing line by line is also what shows that no
// line was cut in half.
std::vector<engine::Json> ReadLines(const std::filesystem::path& file) {
  std::vector<engine::Json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(engine::Json::parse(line));
  return lines;
}

class LocalAnalyticsTest : public ::testing::Test {
 protected:
  std::filesystem::path LogFile() const { return folder.path() / LocalAnalytics::kLogFile; }
  LocalAnalytics& analytics() { return r.platform.localAnalytics(); }

  // Must stay above r, which is built from this folder's path.
  TempFolder folder{"analytics"};
  RemoteRun r{folder.path()};
};

TEST_F(LocalAnalyticsTest, EventsAndPropertiesAreAppendedAsJsonLines) {
  analytics().LogEvent("tutorial_start_3");
  analytics().LogEvent("level_complete", {{"level", 12}, {"play_time", 41.5}, {"mode", "campaign"}});
  analytics().SetUserProperty("days_played", "4");

  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "tutorial_start_3");
  EXPECT_FALSE(lines[0].contains("params"));
  // An exact time can be expected only because the fixture's clock does not follow the real one.
  EXPECT_EQ(lines[0]["time"], "2023-11-14T22:13:20.000Z");
  EXPECT_EQ(lines[1]["event"], "level_complete");
  EXPECT_EQ(lines[1]["params"]["level"], 12);
  EXPECT_EQ(lines[1]["params"]["play_time"], 41.5);
  EXPECT_EQ(lines[1]["params"]["mode"], "campaign");
  EXPECT_EQ(lines[2]["user_property"], "days_played");
  EXPECT_EQ(lines[2]["value"], "4");

  ASSERT_EQ(analytics().records().size(), 3u);
  EXPECT_EQ(analytics().records()[1].parameters.size(), 3u);
  EXPECT_EQ(analytics().records()[2].kind, AnalyticsRecord::Kind::kUserProperty);
}

TEST_F(LocalAnalyticsTest, TheFileIsCappedAndEveryLineStaysWholeJson) {
  analytics().SetLogCapForTesting(2048);
  // Each line here takes more than 80 bytes, so 200 of them come to over 16,000, several times the
  // cap, and the file has to rotate along the way.
  for (int i = 0; i < 200; ++i) {
    // A parameter that is not UTF-8 is written with a replacement character.
    analytics().LogEvent("level_start", {{"level", i}, {"mode", i == 199 ? "bad\xff" : "campaign"}});
  }
  EXPECT_LE(std::filesystem::file_size(LogFile()), 2048u);
  const auto older = ReadLines(engine::CappedLogFile::RotatedPathFor(LogFile()));
  const auto newest = ReadLines(LogFile());
  ASSERT_FALSE(older.empty());
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(newest.back()["params"]["level"], 199);
  // The byte ff cannot occur in UTF-8, so it is written as the replacement character, whose three
  // bytes are ef bf bd.
  EXPECT_EQ(newest.back()["params"]["mode"], "bad\xef\xbf\xbd");
  // If the rotated file ends at level n, the current one must begin at n + 1: no event is lost or
  // written twice at the change of files.
  EXPECT_EQ(older.back()["params"]["level"].get<int>() + 1, newest.front()["params"]["level"].get<int>());
}

TEST_F(LocalAnalyticsTest, TokensAndIdsReachTheFileOnlyAsHashes) {
  const std::string token = "push-token-abcdef0123456789";
  const std::string playerId = "8F3A2B1C0D9E7F65";
  analytics().LogEvent("token_update", {{"push_token", token}, {"player_id", playerId}, {"af_tutorial_id", 2}});
  analytics().SetUserId(playerId);
  // The property's name is what marks its value as sensitive; the value itself looks like any
  // other text.
  analytics().SetUserProperty("linked_id", "google-123");

  std::ifstream in(LogFile());
  // The raw text is searched as well as the parsed fields, so that a secret written under some
  // other key would be found too.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& secret : {token, playerId, std::string("google-123")}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(text.find(secret), std::string::npos);
  }
  const auto lines = ReadLines(LogFile());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["params"]["push_token"], device::HashForLog(token));
  EXPECT_EQ(lines[0]["params"]["player_id"], device::HashForLog(playerId));
  EXPECT_EQ(lines[0]["params"]["af_tutorial_id"], 2);  // a tutorial number, not an account
  EXPECT_EQ(lines[1]["user_id"], device::HashForLog(playerId));
  EXPECT_EQ(lines[2]["value"], device::HashForLog("google-123"));
  // The game's own tests still see what it sent.
  EXPECT_EQ(analytics().records()[1].value, playerId);
}

TEST_F(LocalAnalyticsTest, NamesTheServiceRefusesAreDroppedWithAWarning) {
  // Has to exist before the calls, so that their warnings are caught.
  LogCapture lines;
  analytics().LogEvent("level start");
  analytics().LogEvent("3rd_level");
  analytics().LogEvent("firebase_open");
  analytics().LogEvent("ok_event", {{"bad name", 1}, {"good", 2}});
  analytics().SetUserProperty("a_property_name_longer_than_24", "x");
  ASSERT_EQ(analytics().records().size(), 1u);
  EXPECT_EQ(analytics().records()[0].parameters.size(), 1u);
  // Five refusals: a space in an event name, a leading digit, the firebase_ prefix, the parameter
  // "bad name", and a property name of 30 characters where 24 is the limit. The bad parameter is
  // dropped alone; its event is kept with the good one.
  EXPECT_EQ(lines.Count("not accepted", engine::Log::Level::kWarning), 5);
  EXPECT_EQ(ReadLines(LogFile()).size(), 1u);
}

TEST_F(LocalAnalyticsTest, NothingIsCollectedWhileSwitchedOff) {
  analytics().SetCollectionEnabled(false);
  analytics().LogEvent("level_start");
  analytics().SetUserProperty("level", "3");
  EXPECT_TRUE(analytics().records().empty());
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
  analytics().SetCollectionEnabled(true);
  analytics().LogEvent("level_start");
  // One line and not two: what was sent while collection was off is not made up for later.
  EXPECT_EQ(ReadLines(LogFile()).size(), 1u);
}

TEST(AnalyticsNames, ValidNamesAndSensitiveNames) {
  struct Case {
    std::string name;
    bool event;
    bool property;
  };
  // The lengths sit on either side of the limits. 24 characters pass for both kinds, 25 for events
  // only, 40 is the longest event name and 41 fails for both.
  for (const Case& c : {Case{"level_start", true, true}, Case{"tutorial_end_12", true, true},
                        Case{"retent_type", true, true}, Case{"", false, false}, Case{"_x", false, false},
                        Case{"9lives", false, false}, Case{"with-dash", false, false},
                        Case{"google_thing", false, false}, Case{"ga_x", false, false},
                        Case{std::string(24, 'a'), true, true}, Case{std::string(25, 'a'), true, false},
                        Case{std::string(40, 'a'), true, false}, Case{std::string(41, 'a'), false, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidEventName(c.name), c.event);
    EXPECT_EQ(IsValidUserPropertyName(c.name), c.property);
  }
  for (const char* name : {"token", "push_token", "TokenId", "user_id", "player_id", "PLAYER_ID", "backend_id", "linked_id",
                           "app_key", "password", "auth_code_gg", "email", "id", "key"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsSensitiveName(name));
  }
  // Names that come close but must stay readable: "monkey" ends in the letters of "key" without
  // being that word, and af_tutorial_id ends in _id but counts tutorials.
  for (const char* name : {"level", "af_tutorial_id", "days_played", "retent_type", "placement", "monkey"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsSensitiveName(name));
  }
}

}  // namespace
}  // namespace remote
