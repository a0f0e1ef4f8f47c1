// The cost of one typed log call on the main thread: the message's checks
// and store facts, its number, its JSON, the wrapper and the waiting queue.
// Keeping the queue on the device costs the call a request to the store's
// writer only; the copy and the disk happen on the writer's thread. Target:
// under 50 microseconds a call in the release build.
//
// Files go to PERCHLINE_BENCH_TMP, else the system temp folder.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/vantrel_sdk.h"
#include "support/bench_folder.h"

namespace {

using bench_support::BenchFolder;

void BM_DwhSessionLog(benchmark::State& state) {
  engine::Log::SetEcho(false);
  BenchFolder folder("dwh");
  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(folder.path());
  // No warehouse address: the queue only fills (to its limit), as offline.
  publisher_sdk::VantrelSdk::Install(app.engine(), {});
  publisher_sdk::ILog& log = publisher_sdk::DWHLog::Log(app.engine());
  for (auto _ : state) log.SessionLog(12, 340, "gameplay");
  engine::Log::SetEcho(true);
}
BENCHMARK(BM_DwhSessionLog);

}  // namespace

BENCHMARK_MAIN();
