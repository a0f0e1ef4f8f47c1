/*
 * Checks that spreading work over several jobs changes nothing in the outcome. ParallelFor is
 * tested with counters, one for each index, and CheckFolder by running it over the same folder
 * with one job and with six. The single-job report is the reference that the other must match
 * entry by entry, in the order the levels were asked for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level_check.h"
#include "level_generator.h"
#include "support/temp_folder.h"

namespace leveltools {
namespace {

TEST(ParallelFor, RunsEveryIndexExactlyOnce) {
  for (int jobs : {1, 2, 8}) {
    // Atomic counters, because an index handed to two jobs at once must show up as 2 and not be
    // lost in a race.
    std::vector<std::atomic<int>> runs(500);
    ParallelFor(runs.size(), jobs, [&](size_t i) { runs[i].fetch_add(1); });
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i << ", " << jobs << " jobs";
  }
  bool ran = false;
  ParallelFor(0, 4, [&](size_t) { ran = true; });
  EXPECT_FALSE(ran);
}

class CheckFolderTest : public ::testing::Test {
 protected:
  void Write(int level, const std::string& text) { std::ofstream(LevelFilePath(dir, level), std::ios::binary) << text; }
  // Declared before dir, which is initialised from it.
  const test_support::TempFolder folder{"levelcheck"};
  const std::filesystem::path dir = folder.path();
};

TEST_F(CheckFolderTest, ManyJobsReportTheSameAsOneAndTheFirstFailureInOrder) {
  for (int level = 1; level <= 40; ++level) {
    Write(level, LevelFileText(GenerateLevel(kDefaultSeed, LevelFolder::kLevels, level).config));
  }
  // Two different failures: level 31 is overwritten with broken JSON and level 17 has no file.
  // They are the 2 counted at the end.
  Write(31, "{not json");
  std::filesystem::remove(LevelFilePath(dir, 17));
  std::vector<int> levels;
  // Descending, so that a report sorted by level number, or by which job finished first, would not
  // match the list.
  for (int level = 40; level >= 1; --level) levels.push_back(level);

  const FolderReport one = CheckFolder(dir, levels, 1);
  const FolderReport many = CheckFolder(dir, levels, 6);
  ASSERT_EQ(one.levels.size(), levels.size());
  ASSERT_EQ(many.levels.size(), levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(many.levels[i].level, levels[i]);
    EXPECT_EQ(many.levels[i].failure, one.levels[i].failure) << levels[i];
    EXPECT_EQ(many.levels[i].moves, one.levels[i].moves) << levels[i];
  }
  // In the order asked for, 40 down to 1, level 31 comes before 17.
  ASSERT_NE(many.FirstFailure(), nullptr);
  EXPECT_EQ(many.FirstFailure()->level, 31);
  int failures = 0;
  for (const LevelReport& report : many.levels) failures += report.failure.empty() ? 0 : 1;
  EXPECT_EQ(failures, 2);
}

}  // namespace
}  // namespace leveltools
