#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/logging/log.h"

namespace test_support {

// Collects the log lines at `lowest` and above, with their level, for the
// life of the scope (lines may come from any thread) and keeps all lines off
// stderr meanwhile. One at a time: the log has a single sink, so an inner
// capture ends an outer one.
class LogCapture {
 public:
  using Level = engine::Log::Level;

  explicit LogCapture(Level lowest = Level::kInfo) {
    engine::Log::SetEcho(false);
    engine::Log::SetSink([this, lowest](Level level, std::string_view line) {
      if (level < lowest) return;
      std::lock_guard lock(mutex_);
      lines_.emplace_back(level, std::string(line));
    });
  }
  ~LogCapture() {
    engine::Log::SetSink(nullptr);
    engine::Log::SetEcho(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines kept so far (of exactly `level`, when given), in order.
  std::vector<std::string> lines(std::optional<Level> level = std::nullopt) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [l, line] : lines_) {
      if (!level || *level == l) out.push_back(line);
    }
    return out;
  }
  // How many of those lines contain `part`.
  int Count(std::string_view part, std::optional<Level> level = std::nullopt) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [l, line] : lines_) {
      if ((!level || *level == l) && line.find(part) != std::string::npos) ++n;
    }
    return n;
  }
  bool Has(std::string_view part, std::optional<Level> level = std::nullopt) const { return Count(part, level) > 0; }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Level, std::string>> lines_;
};

}  // namespace test_support
