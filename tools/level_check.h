#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Checks shipped level files: each must read as a level record, keep the
// design rules and be won by a sequence of taps that the rules accept.
namespace leveltools {

// Which level numbers a run covers: from..to, keeping every `every`-th
// number (by value: n % every == 0) plus the first `first` numbers.
struct LevelSelection {
  int from = 1;
  int to = 4400;
  int every = 1;
  int first = 0;
  std::vector<int> Levels() const;
};

struct LevelReport {
  int level = 0;
  // Empty when the level passed.
  std::string failure;
  size_t moves = 0;
  int64_t nodes = 0;
};

struct FolderReport {
  // In the order of the levels asked for.
  std::vector<LevelReport> levels;
  // The failing level that comes first in that order, if any.
  const LevelReport* FirstFailure() const;
};

// `text` is the file's content, or nothing when the file is missing.
LevelReport CheckLevelText(int level, const std::optional<std::string>& text);

std::filesystem::path LevelFilePath(const std::filesystem::path& folder, int level);
std::optional<std::string> ReadFile(const std::filesystem::path& path);

FolderReport CheckFolder(const std::filesystem::path& folder, const std::vector<int>& levels, int jobs);

// Runs work(0) .. work(count - 1) on up to `jobs` threads (the caller's
// thread among them), each index exactly once; returns when all are done.
// Work items must not share anything unguarded.
void ParallelFor(size_t count, int jobs, const std::function<void(size_t)>& work);

}  // namespace leveltools
