#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace engine {

// A log file that cannot fill the disk: lines are appended until the next
// one would take the file past `maxBytes`; then the file becomes
// "<path>.1" (replacing the one before) and a new file starts. The two
// together never hold much more than twice `maxBytes`. A single line longer
// than the cap is cut to fit. Not thread-safe: its owner guards it.
class CappedLogFile {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 4u << 20;

  CappedLogFile() = default;
  CappedLogFile(const CappedLogFile&) = delete;
  CappedLogFile& operator=(const CappedLogFile&) = delete;

  // Appends to `path` from now on (empty: closes). The size already there counts.
  void Open(const std::filesystem::path& path, std::uintmax_t maxBytes = kDefaultMaxBytes);
  void Close();
  bool is_open() const { return out_.is_open(); }
  const std::filesystem::path& path() const { return path_; }

  // The line and a newline, flushed; false when the file cannot take it.
  bool Append(std::string_view line);

  // Where the older half goes.
  static std::filesystem::path RotatedPathFor(const std::filesystem::path& path);

 private:
  void Rotate();

  std::filesystem::path path_;
  std::uintmax_t maxBytes_ = kDefaultMaxBytes;
  std::uintmax_t size_ = 0;
  std::ofstream out_;
};

}  // namespace engine
