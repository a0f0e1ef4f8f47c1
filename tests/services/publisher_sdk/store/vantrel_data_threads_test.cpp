// The store from several threads, and its file written by its one writer at
// each stop of the app.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;
using testing::SdkRun;

// This must match the place the store writes to under the folder handed to SdkRun, since the tests
// read the file without asking the store where it is.
fs::path StoreFile(const fs::path& folder) { return folder / "data" / "Sdk" / "Data.txt"; }

// Reads in binary so the bytes reach Parse untranslated. A file that cannot be opened gives Parse
// an empty text rather than an error here.
StoreMap ReadStoreFile(const fs::path& folder) {
  std::ifstream in(StoreFile(folder), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return DataSaveLoad::Parse(text.str());
}

TEST(VantrelDataFile, AStopWritesTheStoreAsItStoodThen) {
  test_support::TempFolder folder{"sdk-file"};
  test_support::LogCapture log;
  SdkRun run{folder.path()};
  run.Host();
  VantrelData& data = run.sdk->data();
  data.Save<int>("Session_Count", 3);
  data.Save<std::string>("name", "Đức");
  data.Delete("Request_Queue");

  // The pause has to fix the contents before it returns: the next line saves 4 at once, yet the
  // file must still hold 3.
  run.sdk->host().ApplicationPause(true);
  data.Save<int>("Session_Count", 4);  // after the stop: the next file's
  // The file may only be read after this wait, because the writing can still be going on when the
  // pause returns.
  data.WaitForWrites();
  const StoreMap written = ReadStoreFile(folder.path());
  EXPECT_EQ(written.at("Session_Count"), "3");
  // Values are kept as text: the string carries its quotes, while the int above is a bare 3.
  EXPECT_EQ(written.at("name"), "\"Đức\"");
  // A deleted key stays in the written map with no value, which differs from a key that was never
  // saved.
  ASSERT_EQ(written.count("Request_Queue"), 1u);
  EXPECT_EQ(written.at("Request_Queue"), std::nullopt);
  EXPECT_TRUE(log.Has("Save Data finished"));
  EXPECT_FALSE(fs::exists(StoreFile(folder.path()).string() + ".download"));
}

TEST(VantrelDataFile, QuitReturnsWithTheFileOnDisk) {
  test_support::TempFolder folder{"sdk-quit"};
  SdkRun run{folder.path()};
  run.Host();
  run.sdk->data().Save<int>("Max_Level", 12);
  // There is no WaitForWrites after this call: Quit itself must not return before the file is
  // complete.
  run.app.engine().Quit();
  EXPECT_EQ(ReadStoreFile(folder.path()).at("Max_Level"), "12");
}

TEST(VantrelDataFile, TheNextRunReadsWhatTheLastStopWrote) {
  test_support::TempFolder folder{"sdk-next-run"};
  {
    // The inner scope ends the first engine before the second opens the same folder, so the two
    // never use the file at the same time.
    SdkRun first{folder.path()};
    first.Host();
    first.sdk->data().Save<int>("Reward_Ad_Count", 2);
    first.sdk->data().Save<std::string>("device", "Máy của Linh");
    first.sdk->host().ApplicationFocus(false);
  }
  SdkRun second{folder.path()};
  EXPECT_EQ(second.sdk->data().GetOrDefault<int>("Reward_Ad_Count", 0), 2);
  EXPECT_EQ(second.sdk->data().GetOrDefault<std::string>("device", ""), "Máy của Linh");
}

TEST(VantrelDataThreads, CountersUnderTheLockLoseNoIncrement) {
  SdkRun run;
  VantrelData& data = run.sdk->data();
  constexpr int kThreads = 8;
  constexpr int kIncrements = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        // The lock spans the read and the save. Without it two threads could both read 7 and both
        // save 8, losing one increment.
        auto lock = data.Lock();
        data.Save<int>("Interstitial_Ad_Count", data.GetOrSet<int>("Interstitial_Ad_Count", 0) + 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Eight threads with 200 increments each must give exactly 1600.
  EXPECT_EQ(data.GetOrDefault<int>("Interstitial_Ad_Count", 0), kThreads * kIncrements);
}

TEST(VantrelDataThreads, StopsFromManyThreadsEndInTheLastSnapshot) {
  test_support::TempFolder folder{"sdk-burst"};
  SdkRun run{folder.path()};
  VantrelData& data = run.sdk->data();
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value, because the loop changes t while the threads are running.
    threads.emplace_back([&data, t] {
      for (int i = 0; i < kRounds; ++i) {
        data.Save<int>("writer_" + std::to_string(t), i);
        data.SaveData();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // With the writers joined nothing changes the store any more, so this last save and the Snapshot
  // below describe the same contents.
  data.SaveData();
  data.WaitForWrites();
  EXPECT_EQ(ReadStoreFile(folder.path()), data.Snapshot());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(data.GetOrDefault<int>("writer_" + std::to_string(t), -1), kRounds - 1);
  }
}

}  // namespace
}  // namespace publisher_sdk
