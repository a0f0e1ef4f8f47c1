#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "support/killed_child.h"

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
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == -1) {
    close(ends[0]);
    close(ends[1]);
    FAIL() << "fork failed";
  }
  if (child == 0) {
    close(ends[0]);
    work(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  for (int value = 0; read(ends[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);) {
    out->reports.push_back(value);
  }
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  out->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
}

}  // namespace test_support
