// The real start-up online, where the remote platform's task thread and the
// HTTP worker run beside the main thread; run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "app/support/game_run.h"
#include "shell/remote_config/remote_config_controller.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace app::testing {
namespace {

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

}  // namespace
}  // namespace app::testing
