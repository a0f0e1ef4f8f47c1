#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

namespace test_support {

// Sends one value from a forked child to the test; a child that cannot
// report ends at once.
inline void Report(int reportFd, int value) {
  if (write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(4);
}

// A child forked by ForkChild, seen from the test: its id and the end of
// the pipe its reports arrive on (the test closes it).
struct ForkedChild {
  pid_t pid = -1;
  int reports = -1;

  // The next report, or nothing once the child closed its end (it ended).
  std::optional<int> Next() const {
    int value = 0;
    if (read(reports, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return std::nullopt;
    return value;
  }
  // Every report still to come, in order, until the child's end closes.
  void ReadRest(std::vector<int>* into) const {
    while (std::optional<int> value = Next()) into->push_back(*value);
  }
  void CloseReports() {
    if (reports != -1) close(reports);
    reports = -1;
  }
};

// Forks a child that runs `work` (given the descriptor to Report through) and
// leaves with _exit(exitCode) when `work` returns, never through the test
// framework. The one fork and pipe set-up of the test helpers that run work
// in a child; a fault is a fatal test failure, so call it under
// ASSERT_NO_FATAL_FAILURE.
inline void ForkChild(const std::function<void(int reportFd)>& work, int exitCode, ForkedChild* out) {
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
    _exit(exitCode);
  }
  close(ends[1]);
  out->pid = child;
  out->reports = ends[0];
}

}  // namespace test_support
