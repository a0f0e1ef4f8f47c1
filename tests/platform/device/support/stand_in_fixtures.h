#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/engine/log.h"

namespace device::testing {

// A fresh folder per test under PERCHLINE_TEST_TMP (set by ctest) or the
// system temp folder; removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(std::string_view tag = "stand-in") {
    static int counter = 0;
    const char* root = std::getenv("PERCHLINE_TEST_TMP");
    path_ = (root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) /
            (std::string(tag) + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects log lines (from any thread) while it lives, and keeps them off
// the test's output.
class LogLines {
 public:
  LogLines() {
    engine::Log::SetEcho(false);
    engine::Log::SetSink([this](engine::Log::Level level, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(line)});
    });
  }
  ~LogLines() {
    engine::Log::SetSink(nullptr);
    engine::Log::SetEcho(true);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Lines of this level that contain `part`.
  int Count(engine::Log::Level level, std::string_view part) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& entry) {
      return entry.first == level && entry.second.find(part) != std::string::npos;
    }));
  }
  // Whether any line at all contains `part`.
  bool Mentions(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const auto& entry) { return entry.second.find(part) != std::string::npos; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::Log::Level, std::string>> lines_;
};

}  // namespace device::testing
