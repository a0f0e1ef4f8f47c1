// The SDK belongs to its engine: two engines share none of its state, and
// none of its threads is left once its engine is gone.
#include "services/publisher_sdk/vantrel_sdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::SdkRun;

size_t ThreadsOfThisProcess() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

TEST(VantrelSdkThreads, TwoEnginesShareNothing) {
  test_support::LogCapture log;
  test_support::TempFolder folderA{"sdk-engine-a"};
  test_support::TempFolder folderB{"sdk-engine-b"};
  SdkRun a{folderA.path()};
  SdkRun b{folderB.path()};
  ASSERT_NE(a.sdk, b.sdk);
  a.Host();
  b.Host();
  a.app.Step();
  b.app.Step();

  a.sdk->data().Save<int>("Session_Count", 3);
  EXPECT_FALSE(b.sdk->data().HasKey("Session_Count"));

  std::vector<std::string> ran;
  a.sdk->host().Trigger([&] { ran.push_back("a"); });
  b.sdk->host().Trigger([&] { ran.push_back("b"); });
  a.app.Step();
  EXPECT_EQ(ran, std::vector<std::string>{"a"});
  b.app.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));

  // One engine's stop writes its own file only; its quit ends its own pool.
  auto done = b.sdk->threads().Execute([] {});
  ASSERT_TRUE(done->WaitDone(30s));
  a.sdk->host().ApplicationQuit();
  EXPECT_TRUE(fs::exists(folderA.path() / "data" / "Sdk" / "Data.txt"));
  EXPECT_FALSE(fs::exists(folderB.path() / "data" / "Sdk" / "Data.txt"));
  EXPECT_TRUE(b.sdk->host().ApplicationRunning());
  EXPECT_EQ(b.sdk->threads().poolSize(), 1);
}

// Never made on the main thread: its start waits for frames that never come.
class WaitingForFrames final : public IVantrelInit {
 public:
  explicit WaitingForFrames(std::atomic<bool>* started) : started_(started) {}
  void Init() override { *started_ = true; }
  int GetPriority() override { return 10; }
  bool InitInMainThread() override { return true; }

 private:
  std::atomic<bool>* started_;
};

TEST(VantrelSdkThreads, NoThreadOutlivesTheEngineEvenWithoutAQuit) {
  test_support::TempFolder folder{"sdk-teardown"};
  test_support::LogCapture log;
  // A sanitizer's runtime starts a helper thread of its own at the first
  // thread the process makes; make one first so the count is only ours.
  std::thread([] {}).join();
  const size_t before = ThreadsOfThisProcess();
  std::atomic<bool> started{false};
  {
    SdkRun run{folder.path()};
    VantrelSdk& sdk = *run.sdk;
    // The store's writer has written once and waits for the next stop.
    sdk.data().Save<int>("Max_Level", 4);
    sdk.data().SaveData();
    sdk.data().WaitForWrites();
    // One worker waits on the main thread for a module's start; another
    // sleeps on a delayed action.
    sdk.main().Init({ModuleClass{"waiting", [&](VantrelSdk&) { return std::make_unique<WaitingForFrames>(&started); }}});
    ASSERT_TRUE(sdk.changes().WaitFor([&] { return sdk.host().waitingCount() == 1; }));
    sdk.threads().Execute([] {}, 10s);
    ASSERT_EQ(sdk.threads().poolSize(), 2);
    ASSERT_TRUE(run.clock->WaitForSleepers(1));
    EXPECT_GT(ThreadsOfThisProcess(), before);
  }
  EXPECT_FALSE(started);
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace
}  // namespace publisher_sdk
