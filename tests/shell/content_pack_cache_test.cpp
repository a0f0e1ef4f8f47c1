#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/engine/atomic_file.h"
#include "shell/support/content_pack_fixtures.h"

namespace shell {
namespace {

using namespace shell::testing;

// Versions of a pack file, large enough that a write takes a while.
constexpr char kVersions[] = {'a', 'b', 'c'};
std::string Version(int index) { return std::string(4 << 20, kVersions[index % 3]); }
int Next(int index) { return (index + 1) % 3; }

// Writes versions first, first + 1, ... until killed, reporting each one done.
[[noreturn]] void WriteUntilKilled(const fs::path& path, int first, int reportFd) {
  for (int which = first;; which = Next(which)) {
    if (!engine::WriteFileAtomically(path, Version(which))) _exit(3);
    if (write(reportFd, &which, sizeof which) != static_cast<ssize_t>(sizeof which)) _exit(4);
  }
}

// A process killed at any moment while it replaces a pack file leaves the
// whole old file or the whole new one, never a part, and never an older one:
// the bytes go to a temporary name first, and the rename is the only step
// that touches the pack's own name.
TEST(ContentPackCache, AWriteKilledAtAnyMomentLeavesAWholeFile) {
  TempFolder folder("pack-crash");
  const fs::path path = folder.path() / "AssetBundle" / "home_decor_forest.ndata";
  fs::create_directories(path.parent_path());
  int current = 0;
  ASSERT_TRUE(engine::WriteFileAtomically(path, Version(current)));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 40000);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      close(pipeEnds[0]);
      WriteUntilKilled(path, Next(current), pipeEnds[1]);
    }
    close(pipeEnds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    int done = current;  // the last version known to be complete
    for (int which = 0; read(pipeEnds[0], &which, sizeof which) == static_cast<ssize_t>(sizeof which);) done = which;
    close(pipeEnds[0]);

    const auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes) << "the pack's name always holds a file";
    ASSERT_EQ(bytes->size(), Version(0).size()) << "a part of a file";
    const int found = static_cast<int>(std::string_view(kVersions, 3).find((*bytes)[0]));
    ASSERT_EQ(*bytes, Version(found)) << "a mix of two versions";
    EXPECT_TRUE(found == done || found == Next(done)) << "found " << found << " after " << done << " was written";
    current = found;
  }
}

TEST(ContentPackCache, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder folder("pack-write");
  const fs::path path = folder.path() / "home_decor_forest.ndata";
  ASSERT_TRUE(engine::WriteFileAtomically(path, "old"));
  // A folder in the way of the temporary name, and a missing folder.
  fs::create_directories(engine::TemporaryPathFor(folder.path() / "blocked.ndata"));
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomically(folder.path() / "blocked.ndata", "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(engine::WriteFileAtomically(folder.path() / "missing" / "x.ndata", "new", &error));
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
  EXPECT_EQ(ReadFileBytes(path), "old");
  ASSERT_TRUE(engine::WriteFileAtomically(path, "new"));
  EXPECT_EQ(ReadFileBytes(path), "new");
  EXPECT_FALSE(fs::exists(engine::TemporaryPathFor(path)));
}

}  // namespace
}  // namespace shell
