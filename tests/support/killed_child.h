#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "support/forked_child.h"

namespace test_support {

// What a child killed by RunAndKill reported.
struct KilledChild {
  std::optional<int> first;  // the report awaited before the kill, if one was
  std::vector<int> later;    // the reports read after the kill, in order

  // The last report of all, or `none` when there was no report.
  int LastOr(int none) const { return !later.empty() ? later.back() : first.value_or(none); }
};

// Forks a child that runs `work` (given the descriptor to Report through;
// it never returns), waits for its first report when `awaitFirstReport`,
// sleeps `delay` and kills it with SIGKILL mid-work, so that a test can look
// at what the killed writes left behind. The delay only picks the point of
// the kill in the child's work; nothing waits on it. The child is always
// reaped; any fault is a fatal test failure, so call it under
// ASSERT_NO_FATAL_FAILURE.
inline void RunAndKill(const std::function<void(int reportFd)>& work, std::chrono::microseconds delay,
                       bool awaitFirstReport, KilledChild* out) {
  *out = {};
  ForkedChild child;
  // A `work` that returns is a fault of the test: the child's exit code says so.
  ASSERT_NO_FATAL_FAILURE(ForkChild(work, 5, &child));
  bool diedEarly = false;
  if (awaitFirstReport) {
    out->first = child.Next();
    diedEarly = !out->first.has_value();
  }
  if (!diedEarly) std::this_thread::sleep_for(delay);
  const bool signalled = kill(child.pid, SIGKILL) == 0;
  int status = 0;
  const bool reaped = waitpid(child.pid, &status, 0) == child.pid;
  child.ReadRest(&out->later);
  child.CloseReports();
  ASSERT_FALSE(diedEarly) << "child died early";
  ASSERT_TRUE(signalled);
  ASSERT_TRUE(reaped);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

}  // namespace test_support
