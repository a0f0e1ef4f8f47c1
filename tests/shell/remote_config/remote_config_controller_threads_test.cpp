// The fetch ends on the platform's task thread while the main thread reads;
// these run under ThreadSanitizer in the threads preset.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/device/support/pump.h"
#include "platform/remote/support/remote_fixture.h"
#include "shell/remote_config/remote_config_controller.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace shell {
namespace {

using test_support::LogCapture;
using test_support::TempFolder;

// One thread publishes 400 generations while this one reads. Within a generation every value is
// the same number, so a snapshot mixed from two publishes gives itself away.
TEST(RemoteValuesCellThreads, ReaderAlwaysSeesKeysValuesAndFlagOfOneMoment) {
  RemoteValuesCell cell;
  constexpr int kGenerations = 400;
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int g = 1; g <= kGenerations; ++g) {
      auto config = std::make_shared<remote::ConfigSnapshot>();
      // The key count changes with each generation, from 1 to 7: generation 6 has seven keys and
      // generation 7 has one. A key set paired with the wrong values therefore differs in size
      // too.
      for (int k = 0; k < g % 7 + 1; ++k) config->values["k" + std::to_string(k)] = std::to_string(g);
      std::shared_ptr<const remote::ConfigSnapshot> published = config;
      // Keys, config and flag change inside a single Update; spread over several, a reader could
      // load a state in between.
      cell.Update([&](RemoteValues& v) {
        v.keys.clear();
        for (const auto& [key, text] : published->values) v.keys.insert(key);
        v.config = published;
        v.fetchDone = g == kGenerations;
      });
    }
    writing = false;
  });
  int reads = 0;
  bool sawDone = false;
  // Goes on after the writer has finished until the last generation was seen, so the check of the
  // done flag cannot be missed by a slow reader.
  while (writing || !sawDone) {
    std::shared_ptr<const RemoteValues> values = cell.Load();
    ASSERT_EQ(values->keys.size(), values->config->values.size());
    std::string generation;
    for (const std::string& key : values->keys) {
      const std::string* text = values->Find(key);
      ASSERT_NE(text, nullptr);
      if (generation.empty()) generation = *text;
      ASSERT_EQ(*text, generation);  // never a key set of one publish with values of another
    }
    if (values->fetchDone) {
      EXPECT_EQ(generation, std::to_string(kGenerations));
      sawDone = true;
    }
    ++reads;
  }
  writer.join();
  EXPECT_GT(reads, 0);
}

TEST(RemoteConfigControllerThreads, FlagSeenDoneComesWithTheFetchedValues) {
  TempFolder folder{"remote-controller-threads"};
  LogCapture log;
  remote::testing::RemoteRun run{folder.path()};
  run.config().SetServerValue("answer", "42");
  RemoteConfigController::RemoteConfigFirebaseInit();
  RemoteConfigController::FetchData();
  bool done = false;
  ASSERT_TRUE(device::testing::PumpUntil(run.app, [&] {
    // The main thread's own reading each frame, as the consent step polls.
    done = RemoteConfigController::isFetchDone();
    const int value = RemoteConfigController::GetIntConfig("answer", -1);
    if (done) {
      EXPECT_EQ(value, 42);
    }
    return done;
  }));
  EXPECT_TRUE(RemoteConfigController::firebaseRemoteKeys().contains("answer"));
}

TEST(RemoteConfigControllerThreads, LateActivationAfterTheTimeOutKeepsTheRunsValues) {
  TempFolder folder{"remote-controller-late"};
  LogCapture log;
  remote::testing::RemoteRun run{folder.path()};
  run.config().SetServerValue("answer", "42");
  // The delay keeps the fetch under way when StopLateActivation is called. The fetch must still be
  // reported done, but its 42 must not reach the getters, so the default -1 stays for the run.
  run.config().knobs().SetLatency(0.5);
  RemoteConfigController::RemoteConfigFirebaseInit();
  RemoteConfigController::FetchData();
  RemoteConfigController::StopLateActivation();
  ASSERT_TRUE(device::testing::PumpUntil(run.app, [] { return RemoteConfigController::isFetchDone(); }));
  EXPECT_EQ(RemoteConfigController::GetIntConfig("answer", -1), -1);
}

}  // namespace
}  // namespace shell
