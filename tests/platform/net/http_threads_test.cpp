#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/net/http_client.h"
#include "support/loopback_server.h"

// The test server is the compiled cpp-httplib of the system, built without
// ThreadSanitizer: its own thread pool's hand-over is invisible to the
// sanitizer and reads as a race inside the library. Only frames in that
// library are excused; this file's code and the client are still checked.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }

namespace net {
namespace {

using device::testing::PumpUntil;
using test_support::LoopbackServer;

// Several transfers at once: the server holds every answer until all
// requests have arrived, so they are truly in flight together; each
// completion and progress report must run on the main thread with its own
// body.
TEST(HttpThreads, ConcurrentTransfersCompleteOnTheMainThread) {
  constexpr int kTransfers = 8;
  engine::HeadlessApp app;
  LoopbackServer server;
  std::mutex mutex;
  std::condition_variable allArrived;
  int arrived = 0;
  server.routes().Get(R"(/item/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::unique_lock lock(mutex);
      ++arrived;
      allArrived.notify_all();
      allArrived.wait_for(lock, std::chrono::seconds(30), [&] { return arrived >= kTransfers; });
    }
    const int n = std::stoi(req.matches[1]);
    res.set_content(std::string(1000 * (n + 1), static_cast<char>('a' + n)), "application/octet-stream");
  });
  server.Start();
  auto client = std::make_unique<HttpClient>(app.engine().scheduler());

  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> bodies(kTransfers);  // main thread only
  std::vector<int> calls(kTransfers, 0);
  int offMain = 0;
  int done = 0;
  std::vector<std::shared_ptr<HttpTransfer>> transfers;
  for (int n = 0; n < kTransfers; ++n) {
    transfers.push_back(client->Get(
        server.Url("/item/" + std::to_string(n)),
        [&, n](const HttpResponse& response) {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          ++calls[n];
          ++done;
          bodies[n] = response.body;
        },
        {},
        [&](float, uint64_t) {
          if (std::this_thread::get_id() != mainThread) ++offMain;
        }));
  }
  ASSERT_TRUE(PumpUntil(app, [&] { return done == kTransfers; }));
  ASSERT_TRUE(device::testing::Settle(app));

  EXPECT_EQ(offMain, 0);
  for (int n = 0; n < kTransfers; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(calls[n], 1);
    EXPECT_EQ(bodies[n], std::string(1000 * (n + 1), static_cast<char>('a' + n)));
    EXPECT_EQ(transfers[n]->downloadedBytes(), 1000u * (n + 1));
  }
  client.reset();
}

// Abort may come from any thread while the worker runs the transfer.
TEST(HttpThreads, AbortFromAnotherThreadEndsTheTransferOnce) {
  engine::HeadlessApp app;
  LoopbackServer server;
  server.routes().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
    server.WaitForRelease();
    res.set_content("late", "text/plain");
  });
  server.Start();
  auto client = std::make_unique<HttpClient>(app.engine().scheduler());
  int calls = 0;
  bool aborted = false;
  auto transfer = client->Get(server.Url("/hold"), [&](const HttpResponse& response) {
    ++calls;
    aborted = response.aborted;
  });
  std::thread other([transfer] { transfer->Abort(); });
  other.join();
  ASSERT_TRUE(PumpUntil(app, [&] { return calls > 0; }));
  ASSERT_TRUE(device::testing::Settle(app));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(aborted);
  client.reset();
}

}  // namespace
}  // namespace net
