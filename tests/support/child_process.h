#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <functional>
#include <vector>

#include "support/forked_child.h"

namespace test_support {

// What a child run by RunChild reported, and how it ended.
struct FinishedChild {
  std::vector<int> reports;  // in order, sent with Report
  int exitCode = -1;         // -1 when a signal ended it
};

// Forks a child that runs `work` (given the descriptor to Report through),
// for what a test cannot do to its own process: limits on file sizes, another
// user id. The child leaves with _exit(0) when `work` returns, never through
// the test framework; the parent waits for it. Any fault is a fatal test
// failure, so call it under ASSERT_NO_FATAL_FAILURE.
inline void RunChild(const std::function<void(int reportFd)>& work, FinishedChild* out) {
  *out = {};
  ForkedChild child;
  ASSERT_NO_FATAL_FAILURE(ForkChild(work, 0, &child));
  child.ReadRest(&out->reports);
  child.CloseReports();
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  out->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
}

}  // namespace test_support
