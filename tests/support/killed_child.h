#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace test_support {

// Sends one value from a child to the test (see RunAndKill); a child that
// cannot report ends at once.
inline void Report(int reportFd, int value) {
  if (write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(4);
}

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
// at what the killed writes left behind. The child is always reaped; any
// fault is a fatal test failure, so call it under ASSERT_NO_FATAL_FAILURE.
inline void RunAndKill(const std::function<void(int reportFd)>& work, std::chrono::microseconds delay,
                       bool awaitFirstReport, KilledChild* out) {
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
    _exit(5);
  }
  close(ends[1]);
  bool diedEarly = false;
  if (awaitFirstReport) {
    int first = 0;
    if (read(ends[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first)) {
      out->first = first;
    } else {
      diedEarly = true;
    }
  }
  if (!diedEarly) std::this_thread::sleep_for(delay);
  const bool signalled = kill(child, SIGKILL) == 0;
  int status = 0;
  const bool reaped = waitpid(child, &status, 0) == child;
  for (int value = 0; read(ends[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);) {
    out->later.push_back(value);
  }
  close(ends[0]);
  ASSERT_FALSE(diedEarly) << "child died early";
  ASSERT_TRUE(signalled);
  ASSERT_TRUE(reaped);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
}

}  // namespace test_support
