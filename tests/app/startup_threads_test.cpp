// The real start-up online, where the remote platform's task thread and the
// HTTP worker run beside the main thread; run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>

#include "app/support/game_run.h"
#include "platform/engine/core/object.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "shell/remote_config/remote_config_controller.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

// Frames while the SDK's host has an action for the main thread; otherwise
// waits on the SDK's change signal (its workers' idle signal) until `done`
// holds. False after the real-time bound: a hung test.
template <typename Pred>
bool PumpSdkUntil(GameRun& run, publisher_sdk::VantrelSdk& sdk, Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + device::testing::kWorkerTimeout;
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now > deadline) return false;
    if (sdk.host().waitingCount() > 0) {
      run.Frame();
      continue;
    }
    sdk.changes().WaitFor([&] { return done() || sdk.host().waitingCount() > 0; },
                          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
  return true;
}

TEST(StartUpThreads, OnlineStartPublishesTheFetchWhileTheMainThreadPolls) {
  test_support::TempFolder folder{"startup-threads"};
  test_support::LogCapture log;
  GameRun run(folder.path());
  run.remote->localConfig().SetServerValue("level_start_tut_return", "11");
  run.Start();
  ASSERT_TRUE(run.FramesUntil(
      [] {
        const bool done = shell::RemoteConfigController::isFetchDone();
        const int value = shell::RemoteConfigController::GetIntConfig("level_start_tut_return", 4);
        return done && value == 11;
      },
      5));
  ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == "GamePlay"; }, 5));
}

// The root starts the publisher SDK: its modules start on its workers and
// the main thread while the game goes on to "GamePlay", whose load its host
// survives; a pause writes its store.
TEST(StartUpThreads, TheRootStartsThePublisherSdkBesideTheGame) {
  test_support::TempFolder folder{"startup-sdk"};
  test_support::LogCapture log;
  GameRun run(folder.path());
  run.Start();
  publisher_sdk::VantrelSdk& sdk = publisher_sdk::VantrelSdk::Of(run.engine());
  EXPECT_TRUE(sdk.main().InitStarted());
  ASSERT_TRUE(PumpSdkUntil(run, sdk, [&] { return sdk.main().InitComplete(); }));
  EXPECT_EQ(sdk.info().GameId(), "com.perchline.game");
  ASSERT_TRUE(run.FramesUntil([&] { return run.scene() == "GamePlay"; }, 5));
  engine::Object* host = run.engine().Find("Vantrel");
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->persistent());
  run.engine().SetPaused(true);
  sdk.data().WaitForWrites();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / "Sdk" / "Data.txt"));
}

}  // namespace
}  // namespace app::testing
