#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

#include "platform/engine/storage/atomic_file.h"
#include "shell/support/content_pack_fixtures.h"
#include "support/killed_child.h"
#include "support/temp_folder.h"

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
    test_support::Report(reportFd, which);
  }
}

// A process killed at any moment while it replaces a pack file leaves the
// whole old file or the whole new one, never a part, and never an older one:
// the bytes go to a temporary name first, and the rename is the only step
// that touches the pack's own name.
TEST(ContentPackCache, AWriteKilledAtAnyMomentLeavesAWholeFile) {
  test_support::TempFolder folder("pack-crash");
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
    test_support::KilledChild child;
    ASSERT_NO_FATAL_FAILURE(test_support::RunAndKill([&](int report) { WriteUntilKilled(path, Next(current), report); },
                                                     std::chrono::microseconds(delayUs(random)), false, &child));
    const int done = child.LastOr(current);  // the last version known to be complete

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
  test_support::TempFolder folder("pack-write");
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
