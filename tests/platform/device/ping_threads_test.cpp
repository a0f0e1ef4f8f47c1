#include "platform/device/ping.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace device {
namespace {

// The loopback refuses the DNS port at once: each worker answers, and the
// pinger's end waits for the workers still running.
TEST(PingThreadsTest, WorkersAnswerTheirPingsAndAreJoined) {
  std::vector<std::shared_ptr<Ping>> pings;
  {
    TcpPinger pinger;
    for (int i = 0; i < 8; ++i) pings.push_back(pinger.Start("127.0.0.1"));
    for (const auto& ping : pings) {
      ASSERT_TRUE(ping->WaitDone(10));
      EXPECT_GE(ping->time(), 0);
    }
    pings.push_back(pinger.Start("127.0.0.1"));
  }
  EXPECT_TRUE(pings.back()->isDone());
}

}  // namespace
}  // namespace device
