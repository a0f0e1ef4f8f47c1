// A process that logs against a warehouse that fails, killed at random
// moments, then started again against one that answers: every message that
// was waiting arrives (some perhaps twice, never none).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/engine/logging/log.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/support/dwh_server.h"
#include "services/publisher_sdk/support/sdk_run.h"
#include "support/killed_child.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace publisher_sdk {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 6;
// Few enough per run that the queue's limit never drops one.
constexpr int kMessagesPerRun = 10;

SdkSettings WarehouseAt(const std::string& base) {
  SdkSettings settings;
  settings.dwhBaseUrl = base;
  return settings;
}

// Logs numbered messages against a warehouse that refuses connections or
// answers 500, and reports each number once it is in the store file.
[[noreturn]] void LogUntilKilled(const fs::path& folder, int firstNumber, bool serverErrors, int report) {
  engine::Log::SetEcho(false);
  test_support::RefusingPort refusing;
  std::unique_ptr<testing::PublisherServer> failing;
  std::string base = refusing.Url("");
  if (serverErrors) {
    failing = std::make_unique<testing::PublisherServer>();
    failing->SetAnswer(testing::PublisherServer::Answer::kServerError);
    base = failing->base();
  }
  testing::SdkRun run{folder, false, WarehouseAt(base)};
  run.Host();
  for (int i = 0; i < kMessagesPerRun; ++i) {
    const int number = firstNumber + i;
    DWHLog::Log(run.app.engine()).PropertyLog(0, "probe", std::to_string(number), 0);
    run.sdk->data().WaitForWrites();
    test_support::Report(report, number);
  }
  for (;;) pause();
}

TEST(DwhLogKill, EveryMessageWaitingWhenTheProcessDiesArrivesAfterARestart) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 30000);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::TempFolder folder{"dwh-kill"};
    const int first = round * 100;
    test_support::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(test_support::RunAndKill(
        [&](int report) { LogUntilKilled(folder.path(), first, round % 2 == 1, report); },
        std::chrono::microseconds(delayUs(random)), true, &child));
    std::set<std::string> waiting;
    if (child.first) waiting.insert(std::to_string(*child.first));
    for (int number : child.later) waiting.insert(std::to_string(number));
    ASSERT_FALSE(waiting.empty());

    engine::Log::SetEcho(false);
    testing::PublisherServer server;
    testing::SdkRun restarted{folder.path(), false, WarehouseAt(server.base())};
    restarted.Host();
    DWHLog::Log(restarted.app.engine());
    const auto arrived = [&] {
      std::set<std::string> values;
      for (const auto& received : server.received()) values.insert(received.message().at("pValue").get<std::string>());
      return values;
    };
    const auto allArrived = [&] {
      const std::set<std::string> values = arrived();
      for (const std::string& number : waiting) {
        if (!values.count(number)) return false;
      }
      return true;
    };
    EXPECT_TRUE(restarted.sdk->changes().WaitFor(allArrived))
        << waiting.size() << " reported, " << arrived().size() << " arrived";
    engine::Log::SetEcho(true);
  }
}

}  // namespace
}  // namespace publisher_sdk
