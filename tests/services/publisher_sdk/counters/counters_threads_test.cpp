// The SDK's own reports over several runs on a settable clock: the
// retention message of each new local day, the last run's play time (pauses
// and clock changes left out, reported once), and the held-back calls that
// carry it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/counters/analytic_data.h"
#include "services/publisher_sdk/counters/play_time_counter.h"
#include "services/publisher_sdk/counters/resource_counter.h"
#include "services/publisher_sdk/counters/retention_counter.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/dwh/dwh_log_cache.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

using testing::SdkRun;

constexpr int64_t kDay = 86'400'000;
constexpr int64_t kMinute = 60'000;

// The messages of a kind waiting to be sent (no warehouse address is set).
std::vector<engine::Json> Waiting(VantrelSdk& sdk, const std::string& kind) {
  std::vector<engine::Json> messages;
  for (const DataWrapper& wrapper : sdk.dwhLog().WaitingQueue()) {
    if (wrapper.Kind == kind) messages.push_back(engine::Json::parse(wrapper.Data));
  }
  return messages;
}

// One run of the app: the SDK's whole start-up, `daysLater` after the
// first run's clock.
struct AppRun {
  AppRun(const std::filesystem::path& folder, int64_t daysLater) : run(folder) {
    run.clock->Advance(daysLater * kDay);
    run.Host();
    VantrelMain::Init(run.app.engine());
    EXPECT_TRUE(run.PumpUntil([&] { return run.sdk->main().InitComplete(); }));
    // The retention report checks once a second on the host.
    run.app.Advance(1.5);
  }
  VantrelSdk& sdk() { return *run.sdk; }
  void Play(int64_t minutes) { run.clock->Advance(minutes * kMinute); }
  void Pause(int64_t minutes) {
    sdk().host().ApplicationPause(true);
    run.clock->Advance(minutes * kMinute);
    sdk().host().ApplicationPause(false);
  }
  void Quit() { sdk().host().ApplicationQuit(); }

  SdkRun run;
};

TEST(CountersThreads, OneRetentionMessageOnTheFirstRunOfEachLocalDay) {
  test_support::LogCapture log;
  test_support::TempFolder folder{"sdk-retention"};
  std::string firstDay;
  {
    AppRun first{folder.path(), 0};
    firstDay = VantrelTimeUtils::DateToString(first.sdk().info().FirstLogInDateTime());
    const auto retention = Waiting(first.sdk(), "DwhRetentionLog");
    ASSERT_EQ(retention.size(), 1u);
    EXPECT_EQ(retention[0].at("day"), 0);
    EXPECT_EQ(retention[0].at("localDate"), firstDay);
    EXPECT_EQ(retention[0].at("sdkVersion"), "2.1.3") << "sent once the start-up completed";
    EXPECT_TRUE(first.sdk().retention().RetentionChanged());
    EXPECT_EQ(VantrelTimeUtils::LocalDate(first.sdk().data().GetOrDefault<VantrelDateTime>("LATEST_DATE", {})),
              first.sdk().retention().FirstLoginDate());
    // The message itself is sent: the device keeps it for now.
    first.Quit();
  }
  {
    AppRun sameDay{folder.path(), 0};
    EXPECT_FALSE(sameDay.sdk().retention().RetentionChanged());
    EXPECT_EQ(sameDay.sdk().retention().Retention(), 0);
    EXPECT_EQ(Waiting(sameDay.sdk(), "DwhRetentionLog").size(), 1u) << "only the first run's, still waiting";
    sameDay.Quit();
  }
  AppRun later{folder.path(), 3};
  EXPECT_EQ(later.sdk().retention().Retention(), 3);
  const auto retention = Waiting(later.sdk(), "DwhRetentionLog");
  ASSERT_EQ(retention.size(), 2u);
  EXPECT_EQ(retention[1].at("day"), 3);
  EXPECT_EQ(retention[1].at("localDate"), firstDay);
  EXPECT_EQ(retention[1].at("retentionDay"), 3);
  EXPECT_EQ(retention[1].at("installDay"), firstDay);
}

TEST(CountersThreads, TheLastRunsPlayTimeIsReportedOnceWithoutPausesOrClockChanges) {
  test_support::LogCapture log;
  test_support::TempFolder folder{"sdk-playtime"};
  {
    AppRun first{folder.path(), 0};
    EXPECT_TRUE(Waiting(first.sdk(), "DwhSessionLog").empty());
    first.Play(2);
    first.Pause(10);
    // The player sets the device's clock back an hour.
    first.run.clock->SetDeviceTime(first.run.clock->NowMillis() - 60 * kMinute);
    first.Play(1);
    first.Pause(10);
    first.Play(1);
    first.sdk().data().Save<int>("Max_Level", 12);
    first.Quit();
    EXPECT_EQ(first.sdk().playTime().CurrentSessionTimeSec(), 4 * 60);
    EXPECT_EQ(first.sdk().data().GetOrDefault<int64_t>("USER_TOTAL_TIME", 0), 4 * 60);
  }
  {
    AppRun second{folder.path(), 0};
    // Held back until the start-up completed, then replayed at the cache's
    // next use.
    EXPECT_TRUE(Waiting(second.sdk(), "DwhSessionLog").empty());
    DwhLogCache::Instance(second.sdk());
    const auto sessions = Waiting(second.sdk(), "DwhSessionLog");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].at("sessionTime"), 4 * 60);
    EXPECT_EQ(sessions[0].at("gameMode"), "USER_TOTAL_TIME");
    EXPECT_EQ(sessions[0].at("level"), 12);
    EXPECT_EQ(sessions[0].at("sdkVersion"), "2.1.3");
    EXPECT_FALSE(second.sdk().data().HasKey("USER_TOTAL_TIME"));
    // Killed without a stop: the report already waits in the file.
    second.sdk().data().SaveData();
    second.sdk().data().WaitForWrites();
  }
  AppRun third{folder.path(), 0};
  DwhLogCache::Instance(third.sdk());
  EXPECT_EQ(Waiting(third.sdk(), "DwhSessionLog").size(), 1u) << "the same total is not reported twice";
}

TEST(CountersThreads, HeldBackCallsReplayTheNewest101OnceTheStartUpCompleted) {
  test_support::LogCapture log;
  SdkRun run;
  run.Host();
  DwhLogCache& cache = DwhLogCache::Instance(*run.sdk);
  for (int i = 0; i < 150; ++i) cache.ActionLog("a", "b", i, 0);
  DwhLogCache::Instance(*run.sdk);
  EXPECT_EQ(cache.heldCount(), 101);
  EXPECT_TRUE(run.sdk->dwhLog().WaitingQueue().empty());
  EXPECT_TRUE(log.Has("<color=#35adcf> DwhLogCache => ActionLog [\"a\",\"b\",0,0] </color>"));

  run.sdk->main().Init({});
  ASSERT_TRUE(run.PumpUntil([&] { return run.sdk->main().InitComplete(); }));
  DwhLogCache::Instance(*run.sdk);
  const auto actions = Waiting(*run.sdk, "DwhActionLog");
  ASSERT_EQ(actions.size(), 101u);
  EXPECT_EQ(actions.front().at("aTime"), 49);
  EXPECT_EQ(actions.back().at("aTime"), 149);

  // A call held after the start-up goes at the next stop, stored with the
  // rest of the waiting queue.
  DwhSimplifyLog(*run.sdk).PropertyLog("best", "12", 0);
  run.sdk->host().ApplicationPause(true);
  const engine::Json stored =
      engine::Json::parse(run.sdk->data().Snapshot().at("Request_Queue").value_or("[]"));
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(engine::Json::parse(stored.back().at("data").get<std::string>()).at("pName"), "best");
}

TEST(CountersThreads, ResourceSumsGoOutOnePerKindOfFlowAtAStop) {
  test_support::LogCapture log;
  // No host: the workers (and the counter's 5-second flush on them) stay
  // off, so the stop's flush is the one seen here.
  SdkRun run;
  ResourceCounter& counter = run.sdk->resourceCounter();
  counter.Summarize(3, FlowType::Sink, "decor", "decor_buy", "coin", 40);
  counter.Summarize(3, FlowType::Sink, "decor", "decor_buy", "coin", 60);
  counter.Summarize(3, FlowType::Source, "decor", "decor_buy", "coin", 5);
  counter.Summarize(4, FlowType::Sink, "decor", "decor_buy", "coin", 1);
  run.sdk->host().ApplicationPause(true);
  std::multiset<std::string> sums;
  for (const DataWrapper& wrapper : run.sdk->dwhLog().NoWaitingQueue()) {
    const engine::Json message = engine::Json::parse(wrapper.Data);
    sums.insert(message.at("flowType").get<std::string>() + std::to_string(message.at("level").get<int>()) + ":" +
                std::to_string(message.at("amount").get<int64_t>()));
  }
  EXPECT_EQ(sums, (std::multiset<std::string>{"Sink3:100", "Source3:5", "Sink4:1"}));
  // Nothing is left to send twice.
  counter.FlushCountMap();
  EXPECT_EQ(run.sdk->dwhLog().NoWaitingQueue().size(), 3u);
}

TEST(CountersThreads, ReadingTheHighestLevelOnAFreshDeviceStoresZero) {
  SdkRun run;
  EXPECT_EQ(AnalyticData(*run.sdk).MaxLevel(), 0);
  EXPECT_TRUE(run.sdk->data().HasKey("Max_Level"));
}

}  // namespace
}  // namespace publisher_sdk
