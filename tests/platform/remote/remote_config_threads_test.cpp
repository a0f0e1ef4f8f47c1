#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/remote/local_remote_platform.h"
#include "platform/remote/support/remote_fixture.h"
#include "support/temp_folder.h"

namespace remote {
namespace {

using namespace std::chrono_literals;
using device::testing::PumpUntil;
using test_support::TempFolder;
using testing::RemoteRun;

// What a game publishes from the fetch completion: the keys and values it
// read, in one piece, then a flag.
struct Published {
  std::set<std::string> keys;
  std::map<std::string, std::string> values;
};

// The start-up's use: the completion of the fetch runs on the task thread,
// activates there, builds the key set and the values, publishes them in one
// step, then raises the flag with release ordering. The main thread polls
// the flag once per frame (acquire) and must then see the whole snapshot,
// while it keeps reading the configuration itself every frame.
TEST(RemoteConfigThreads, TheFetchCompletionPublishesOneWholeSnapshot) {
  TempFolder folder{"remote-threads"};
  RemoteRun r(folder.path());
  RemoteConfig& config = r.platform.config();
  const auto main = std::this_thread::get_id();

  std::mutex publishMutex;
  std::shared_ptr<const Published> published;
  std::atomic<bool> fetchDone{false};
  std::atomic<int> offMainSteps{0};

  config.FetchAsync(6h).ContinueWith([&](const Task<Done>& fetch) {
    if (std::this_thread::get_id() != main) ++offMainSteps;
    if (!fetch.isCompletedSuccessfully() || config.info().lastFetchStatus != LastFetchStatus::kSuccess) {
      fetchDone.store(true, std::memory_order_release);
      return;
    }
    config.FetchAndActivateAsync().ContinueWith([&](const Task<bool>&) {
      if (std::this_thread::get_id() != main) ++offMainSteps;
      auto next = std::make_shared<Published>();
      const auto snapshot = config.active();
      for (const auto& [key, value] : snapshot->values) {
        next->keys.insert(key);
        next->values[key] = value;
      }
      {
        std::lock_guard lock(publishMutex);
        published = std::move(next);
      }
      fetchDone.store(true, std::memory_order_release);
    });
  });

  size_t readsWhileWaiting = 0;
  ASSERT_TRUE(PumpUntil(r.app, [&] {
    // The game's getters keep running on the main thread meanwhile.
    readsWhileWaiting += config.Keys().size() + config.GetValue("default_num_return").StringValue().size();
    return fetchDone.load(std::memory_order_acquire);
  }));
  std::shared_ptr<const Published> seen;
  {
    std::lock_guard lock(publishMutex);
    seen = published;
  }
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(offMainSteps.load(), 2);
  const auto active = config.active();
  EXPECT_EQ(seen->keys.size(), active->values.size());
  EXPECT_EQ(seen->values.at("default_num_return"), "2");
  EXPECT_EQ(seen->values.at("max_level_show_rate"), "31");
  (void)readsWhileWaiting;
}

// Activations replace the configuration while other threads read it: every
// reader sees one generation for all keys, never a mix.
TEST(RemoteConfigThreads, ReadersNeverSeeAHalfActivatedConfiguration) {
  TempFolder folder{"remote-threads-mix"};
  RemoteRun r(folder.path());
  RemoteConfig& config = r.platform.config();
  constexpr int kKeys = 40;
  constexpr int kGenerations = 30;
  auto setGeneration = [&](int generation) {
    for (int k = 0; k < kKeys; ++k) {
      r.config().SetServerValue("key_" + std::to_string(k), "gen-" + std::to_string(generation));
    }
  };

  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const auto snapshot = config.active();
        std::set<std::string> generations;
        for (int k = 0; k < kKeys; ++k) {
          const auto it = snapshot->values.find("key_" + std::to_string(k));
          generations.insert(it == snapshot->values.end() ? "none" : it->second);
        }
        if (generations.size() != 1) ++mixed;
        ++reads;
      }
    });
  }
  for (int generation = 1; generation <= kGenerations; ++generation) {
    setGeneration(generation);
    auto fetch = config.FetchAsync(0s);
    ASSERT_TRUE(r.Await(fetch));
    auto activate = config.ActivateAsync();
    ASSERT_TRUE(r.Await(activate));
    ASSERT_TRUE(activate.result());
  }
  // Let the readers see the last generation too.
  ASSERT_TRUE(PumpUntil(r.app, [&] { return reads.load() > kGenerations; }));
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_EQ(config.GetValue("key_0").StringValue(), "gen-" + std::to_string(kGenerations));
}

TEST(RemoteConfigThreads, ContinuationsRunOnTheTaskThreadOrTheMainThreadAsAsked) {
  TempFolder folder{"remote-threads-continue"};
  RemoteRun r(folder.path());
  const auto main = std::this_thread::get_id();
  std::atomic<int> ranOffMain{0};
  std::atomic<int> ranOnWorkerWithStatus{-1};
  int mainRuns = 0;
  bool mainOnMain = false;
  auto fetch = r.config().FetchAsync(6h);
  fetch.ContinueWith([&](const Task<Done>& done) {
    // The status first: the count is what the main thread waits on.
    ranOnWorkerWithStatus = static_cast<int>(done.status());
    if (std::this_thread::get_id() != main) ++ranOffMain;
  });
  fetch.ContinueOnMainThread([&](const Task<Done>&) {
    ++mainRuns;
    mainOnMain = std::this_thread::get_id() == main;
  });
  ASSERT_TRUE(device::testing::PumpUntil(r.app, [&] { return ranOffMain.load() == 1 && mainRuns == 1; }));
  EXPECT_EQ(ranOnWorkerWithStatus.load(), static_cast<int>(TaskStatus::kCompleted));
  EXPECT_TRUE(mainOnMain);
  // Attached after the end: still runs, once.
  fetch.ContinueOnMainThread([&](const Task<Done>&) { ++mainRuns; });
  ASSERT_TRUE(device::testing::PumpUntil(r.app, [&] { return mainRuns == 2; }));
  ASSERT_TRUE(device::testing::Settle(r.app));
  EXPECT_EQ(mainRuns, 2);
  EXPECT_EQ(ranOffMain.load(), 1);
}

// A continuation still running on the task thread when the platform goes:
// the platform waits for it, and what it started afterwards is dropped.
TEST(RemoteConfigThreads, ThePlatformWaitsForARunningContinuation) {
  TempFolder folder{"remote-threads-end"};
  RemoteRun r(folder.path());
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  RemoteConfig& config = r.platform.config();
  engine::Scheduler& scheduler = r.app.engine().scheduler();
  config.FetchAsync(6h).ContinueWith([&](const Task<Done>&) {
    // Told through the main thread's queue, which wakes the test's wait.
    scheduler.Post([&] { entered = true; });
    while (!release.load()) std::this_thread::yield();
    config.FetchAndActivateAsync();  // the service is still there
    finished = true;
  });
  ASSERT_TRUE(PumpUntil(r.app, [&] { return entered.load(); }));
  std::thread releaser([&] {
    while (!entered.load()) std::this_thread::yield();
    release = true;
  });
  RemotePlatform::Install(r.app.engine(), nullptr);
  releaser.join();
  EXPECT_TRUE(finished.load());
  r.app.Step(5);
}

}  // namespace
}  // namespace remote
