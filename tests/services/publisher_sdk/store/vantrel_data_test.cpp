// The SDK's store: what counts as a value, how a value that no longer reads
// as its type is mended, and what a missing or broken file gives.
#include "services/publisher_sdk/store/vantrel_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;
using test_support::LogCapture;
using testing::SdkRun;
using Level = LogCapture::Level;

fs::path StoreFile(const fs::path& folder) { return folder / "data" / "Sdk" / "Data.txt"; }

// Written in binary so that the bytes stay as given, broken ones included. The stream is a
// temporary and closes at the end of its statement, so the file is complete before a store reads
// it.
void WriteStoreFile(const fs::path& folder, const std::string& text) {
  fs::create_directories(StoreFile(folder).parent_path());
  std::ofstream(StoreFile(folder), std::ios::binary) << text;
}

// A previous run's file with every kind of missing value beside real ones.
constexpr const char* kStoredFile = R"({
  "null": null, "empty": "", "blank": " \t ", "count": "5", "name": "\"Linh\"",
  "Max_Level": "\"abc\"", "flag": "true", "when": "\"2024-05-01T10:20:30.25+02:00\"", "total": 12
})";

class VantrelDataTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder{"sdk-store"};
  // The comma expression makes writing the file part of the member initialisation. It has to stand
  // after the folder and before the run, because the store reads the file when the SDK is created.
  bool written = (WriteStoreFile(folder.path(), kStoredFile), true);
  // Created before the run, so warnings given while the file loads are caught as well.
  LogCapture log{Level::kWarning};
  SdkRun run{folder.path()};
  VantrelData& data = run.sdk->data();
};

TEST_F(VantrelDataTest, NullEmptyAndBlankCountAsMissing) {
  struct Case {
    const char* key;
    bool present;
  };
  for (const Case& c : {Case{"null", false}, Case{"empty", false}, Case{"blank", false}, Case{"never", false},
                        Case{"count", true}, Case{"name", true}, Case{"total", true}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(data.HasKey(c.key), c.present);
  }
  EXPECT_EQ(data.GetOrDefault<int>("count", 0), 5);
  EXPECT_EQ(data.GetOrDefault<std::string>("name", ""), "Linh");
  EXPECT_TRUE(data.GetOrDefault<bool>("flag", false));
  // The file holds this one as a bare JSON number while the others are texts; both forms read
  // back.
  EXPECT_EQ(data.GetOrDefault<int64_t>("total", 0), 12);
  // 10:20:30.25 at two hours ahead of UTC is 08:20:30.250 UTC, which is this count of
  // milliseconds.
  EXPECT_EQ(data.GetOrDefault<VantrelDateTime>("when", {}).time_since_epoch().count(), 1714551630250);
  // Neither loading the file nor asking for missing values gives a warning.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(VantrelDataTest, GetOrSetWritesTheValueWhereNoneIsAndKeepsAStoredOne) {
  struct Case {
    const char* key;
    int given;
    int result;
    std::optional<std::string> storedAfter;
    bool warns;
  };
  // The missing values take the number given and store it, while "count" keeps its 5 although 1
  // was offered. "name" holds a quoted text, so read as a number it is replaced by 2 with a
  // warning.
  for (const Case& c : {Case{"null", 7, 7, "7", false}, Case{"empty", 8, 8, "8", false},
                        Case{"blank", 9, 9, "9", false}, Case{"never", 3, 3, "3", false},
                        Case{"count", 1, 5, "5", false},
                        // A text that is not a number: a warning, then the value given.
                        Case{"Max_Level", 0, 0, "0", true}, Case{"name", 2, 2, "2", true}}) {
    SCOPED_TRACE(c.key);
    // Cleared for each case, so that a warning is counted only for the key that caused it.
    log.Clear();
    EXPECT_EQ(data.GetOrSet<int>(c.key, c.given), c.result);
    EXPECT_EQ(data.Snapshot().at(c.key), c.storedAfter);
    EXPECT_EQ(!log.lines(Level::kWarning).empty(), c.warns);
  }
}

TEST_F(VantrelDataTest, GetOrDefaultDeletesAValueOfTheWrongTypeAndNeverWritesOtherwise) {
  EXPECT_EQ(data.GetOrDefault<int>("never", 4), 4);
  // The default is returned without being stored, unlike with GetOrSet.
  EXPECT_EQ(data.Snapshot().count("never"), 0u);
  EXPECT_EQ(data.GetOrDefault<int>("null", 4), 4);
  EXPECT_EQ(data.Snapshot().at("null"), std::nullopt);

  EXPECT_EQ(data.GetOrDefault<int>("Max_Level", 4), 4);
  // The warning quotes the text that could not be read.
  EXPECT_TRUE(log.Has("abc", Level::kWarning));
  // Deleted, but kept as a key without a value.
  EXPECT_EQ(data.Snapshot().at("Max_Level"), std::nullopt);
  EXPECT_FALSE(data.HasKey("Max_Level"));
}

TEST_F(VantrelDataTest, DeleteKeepsTheKeyWithNoValue) {
  data.Delete("count");
  // Deleting a key that was never stored adds it without a value, as the count of 1 below shows.
  data.Delete("never");
  const StoreMap stored = data.Snapshot();
  ASSERT_EQ(stored.count("count"), 1u);
  EXPECT_EQ(stored.at("count"), std::nullopt);
  ASSERT_EQ(stored.count("never"), 1u);
  EXPECT_FALSE(data.HasKey("count"));
  // A deleted key takes a new value like any other.
  data.Save<int>("count", 6);
  EXPECT_EQ(data.GetOrDefault<int>("count", 0), 6);
}

TEST_F(VantrelDataTest, ComputationsSeeTheValueOrItsAbsence) {
  std::vector<std::string> calls;
  const std::function<void(int)> exists = [&](int value) { calls.push_back("exists " + std::to_string(value)); };
  const std::function<void()> absent = [&] { calls.push_back("absent"); };
  data.ComputeIfPresent<int>("count", exists);
  data.ComputeIfPresent<int>("null", exists);
  data.ComputeIfAbsent("null", absent);
  data.ComputeIfAbsent("count", absent);
  data.Compute<int>("count", exists, absent);
  data.Compute<int>("blank", exists, absent);
  // An unreadable value is deleted, and then counts as absent.
  data.Compute<int>("name", exists, absent);
  // Seven calls leave five entries. ComputeIfPresent stays silent on "null" and ComputeIfAbsent on
  // "count"; the last "absent" comes from "name", whose text does not read as a number.
  EXPECT_THAT(calls, ::testing::ElementsAre("exists 5", "absent", "exists 5", "absent", "absent"));
  EXPECT_EQ(data.Snapshot().at("name"), std::nullopt);

  // A computation that throws deletes the value as well.
  data.ComputeIfPresent<int>("count", std::function<void(int)>([](int) { throw std::runtime_error("refused"); }));
  // The exception does not reach the caller. It ends in a warning with its message, and the value
  // 5, though readable, is gone.
  EXPECT_FALSE(data.HasKey("count"));
  EXPECT_TRUE(log.Has("refused", Level::kWarning));
}

TEST_F(VantrelDataTest, ValuesKeepEveryCharacter) {
  // Names of players and devices are not all ASCII.
  const std::string text = "Vũ Đức Anh \xe9\xb3\xa5 \"quoted\" \\ end";
  data.Save<std::string>("name", text);
  EXPECT_EQ(data.GetOrDefault<std::string>("name", ""), text);
  // Checks the codec without the store around it: quotes and backslashes must be escaped on the
  // way in and restored on the way out.
  EXPECT_EQ(StoreCodec<std::string>::Decode(StoreCodec<std::string>::Encode(text)), text);
}

TEST(VantrelDataDates, LocalDatesReadBackAsTheSameInstant) {
  const VantrelDateTime instant{std::chrono::milliseconds(1714551630250)};
  // The instant has a fraction of 250 milliseconds, so an encoding that dropped fractions would
  // fail here.
  EXPECT_EQ(StoreCodec<VantrelDateTime>::Decode(StoreCodec<VantrelDateTime>::Encode(instant)), instant);
  struct Case {
    const char* json;
    int64_t millis;
  };
  // Every text names the same second, 08:20:30 UTC on 1 May. In the last one, 22:20:30 on 30 April
  // at ten hours behind UTC crosses midnight, and its seven fraction digits are cut to 123
  // milliseconds.
  for (const Case& c : {Case{"\"2024-05-01T08:20:30Z\"", 1714551630000},
                        Case{"\"2024-05-01T10:20:30.5+02:00\"", 1714551630500},
                        Case{"\"2024-04-30T22:20:30.1234567-10:00\"", 1714551630123}}) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(StoreCodec<VantrelDateTime>::Decode(c.json).time_since_epoch().count(), c.millis);
  }
  // A month 13, a word, a number without quotes, and an offset that lacks its two-digit hours and
  // minutes. Each must throw and not yield some nearby date.
  for (const char* bad : {"\"2024-13-01T00:00:00Z\"", "\"yesterday\"", "20240501", "\"2024-05-01T10:20:30+2\""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(StoreCodec<VantrelDateTime>::Decode(bad), std::runtime_error);
  }
}

// The folder flag is looked at only when there is no text, since writing a file creates its folder
// anyway.
struct BadFileCase {
  const char* name;
  std::optional<std::string> text;  // none: no file at all
  bool folder;                      // the file's folder exists
  const char* warning;
};

class VantrelDataBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(VantrelDataBadFile, GivesAnEmptyStoreWithWarnings) {
  const BadFileCase& c = GetParam();
  test_support::TempFolder folder{"sdk-store-bad"};
  // Tests whether a text was given, not whether it has content: the "Empty" case still writes a
  // file of zero bytes.
  if (c.text) {
    WriteStoreFile(folder.path(), *c.text);
  } else if (c.folder) {
    fs::create_directories(StoreFile(folder.path()).parent_path());
  }
  // Must exist before the run, because the warnings expected here are given while the store loads.
  LogCapture log{Level::kWarning};
  SdkRun run{folder.path()};
  EXPECT_TRUE(run.sdk->data().Snapshot().empty());
  EXPECT_TRUE(log.Has(c.warning, Level::kWarning)) << ::testing::PrintToString(log.lines());
  // The store remains usable after a failed load and takes new values.
  EXPECT_EQ(run.sdk->data().GetOrSet<int>("Session_Count", 1), 1);
}

// A broken file is dropped as a whole: "Truncated" has a complete "count" before the cut, and
// still the store must be empty. A missing folder has a warning of its own, while a missing file
// shares the one for unreadable contents.
INSTANTIATE_TEST_SUITE_P(
    Files, VantrelDataBadFile,
    ::testing::Values(BadFileCase{"NoFolder", std::nullopt, false, "File or path does not exist! "},
                      BadFileCase{"NoFile", std::nullopt, true, "Failed to load data from: "},
                      BadFileCase{"Empty", "", true, "Failed to load data from: "},
                      BadFileCase{"Truncated", R"({"count": "5", "name": "\"Li)", true, "Failed to load data from: "},
                      BadFileCase{"NotJson", "count=5\nname=Linh\n", true, "Failed to load data from: "},
                      BadFileCase{"NotAnObject", R"(["count", "5"])", true, "Failed to load data from: "},
                      BadFileCase{"NestedValue", R"({"count": {"n": 5}})", true, "Failed to load data from: "},
                      BadFileCase{"NotUtf8", "{\"name\": \"\xff\xfe\"}", true, "Failed to load data from: "}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST(VantrelDataFile, WithoutADataFolderTheStoreStaysInMemory) {
  LogCapture log{Level::kWarning};
  SdkRun run;
  run.sdk->data().Save<int>("count", 1);
  // With no folder to write to, saving and waiting for the write must both return without a
  // warning, and the value must still be there afterwards.
  run.sdk->data().SaveData();
  run.sdk->data().WaitForWrites();
  EXPECT_EQ(run.sdk->data().GetOrDefault<int>("count", 0), 1);
  EXPECT_TRUE(log.lines().empty());
}

TEST(VantrelDataFile, TheFileTextReadsBackAsTheSameMap) {
  // Holds the awkward entries: a deleted key, which must come back as a key without a value, an
  // empty key, and letters outside ASCII.
  const StoreMap data{{"a", "1"}, {"deleted", std::nullopt}, {"text", "\"Đức\""}, {"", "\"empty key\""}};
  const std::string text = DataSaveLoad::Serialize(data);
  EXPECT_EQ(DataSaveLoad::Parse(text), data);
  EXPECT_THAT(text, ::testing::HasSubstr("\"deleted\":null"));
  // The letters stand in the file as they are, not as escape sequences.
  EXPECT_THAT(text, ::testing::HasSubstr("Đức"));
}

}  // namespace
}  // namespace publisher_sdk
