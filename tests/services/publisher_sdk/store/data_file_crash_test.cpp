// Kills a process while its SDK store writes its file, at random moments:
// the file left behind is always a whole one, the last written or the one
// being written, never a part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/engine/logging/log.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/killed_child.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 16;
// Forty values of a little over 4000 characters make a file of more than 160,000 characters.
constexpr int kKeys = 40;

std::string Key(int i) { return "key_" + std::to_string(i); }
// Long values, so that a kill often lands inside a write.
std::string Value(int sequence) { return std::to_string(sequence) + std::string(4000, 'x'); }

// Runs in the child process and never returns to the test framework there. The parent learns of
// its progress only through the reported numbers.
[[noreturn]] void SaveUntilKilled(const fs::path& folder, int report) {
  engine::Log::SetEcho(false);
  testing::SdkRun run{folder};
  VantrelData& data = run.sdk->data();
  // Goes on from the number found in the file, so the numbers keep rising from round to round.
  for (int sequence = data.GetOrDefault<int>("sequence", 0) + 1; sequence < 1'000'000; ++sequence) {
    {
      // All the texts and their number change under one lock, so whoever takes it next sees them
      // from the same sequence.
      auto lock = data.Lock();
      for (int i = 0; i < kKeys; ++i) data.Save<std::string>(Key(i), Value(sequence));
      data.Save<int>("sequence", sequence);
    }
    data.SaveData();
    data.WaitForWrites();
    // Reported only after the write has finished, so a reported number is known to be in the file.
    test_support::Report(report, sequence);
  }
  _exit(5);
}

TEST(DataFileCrash, AKilledWriteLeavesTheOldFileOrTheNewOne) {
  test_support::TempFolder temp{"sdk-crash"};
  const fs::path file = temp.path() / "data" / "Sdk" / "Data.txt";
  const unsigned seed = std::random_device{}();
  // The seed appears in a failure's output, so the same delays can be drawn again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 8000);

  int lastSaved = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(test_support::RunAndKill([&](int report) { SaveUntilKilled(temp.path(), report); },
                                                     std::chrono::microseconds(delayUs(random)), true, &child));
    // A child killed before its first report leaves the previous round's number as the one to
    // expect.
    const int reported = child.LastOr(lastSaved);
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    StoreMap stored;
    ASSERT_NO_THROW(stored = DataSaveLoad::Parse(text.str())) << "a broken file of " << text.str().size() << " bytes";
    const int sequence = std::stoi(stored.at("sequence").value_or("0"));
    // After a last report of 7 the file may hold 7, or 8 if the kill fell between the end of the
    // write and its report.
    ASSERT_TRUE(sequence == reported || sequence == reported + 1)
        << "file " << sequence << ", last report " << reported;
    // Every text must belong to the sequence found, which rules out a file that parses but mixes
    // two writes.
    for (int i = 0; i < kKeys; ++i) {
      ASSERT_EQ(stored.at(Key(i)), StoreCodec<std::string>::Encode(Value(sequence))) << Key(i);
    }
    lastSaved = sequence;
  }
  EXPECT_GT(lastSaved, 0);
}

}  // namespace
}  // namespace publisher_sdk
