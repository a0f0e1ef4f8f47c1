/*
 * Keeps a log file under a byte cap by counting what it writes instead of asking the disk each
 * time. Open takes the starting count from the existing file, Append adds to it, and Rotate moves
 * the full file aside and restarts the count at zero.
 */
#include "platform/engine/logging/capped_log_file.h"

#include <system_error>

namespace engine {

std::filesystem::path CappedLogFile::RotatedPathFor(const std::filesystem::path& path) {
  std::filesystem::path rotated = path;
  rotated += ".1";
  return rotated;
}

void CappedLogFile::Open(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  Close();
  path_ = path;
  // At least 1, so that maxBytes_ - 1 in Append cannot wrap around.
  maxBytes_ = maxBytes > 0 ? maxBytes : 1;
  if (path_.empty()) return;
  std::error_code error;
  const std::uintmax_t existing = std::filesystem::file_size(path_, error);
  size_ = error ? 0 : existing;
  out_.open(path_, std::ios::app | std::ios::binary);
}

void CappedLogFile::Close() {
  out_.close();
  out_.clear();
  size_ = 0;
}

void CappedLogFile::Rotate() {
  out_.close();
  out_.clear();
  std::error_code error;
  std::filesystem::rename(path_, RotatedPathFor(path_), error);
  // When the rename fails the file starts over in place rather than grow.
  out_.open(path_, error ? std::ios::trunc | std::ios::binary : std::ios::app | std::ios::binary);
  size_ = 0;
}

bool CappedLogFile::Append(std::string_view line) {
  if (!out_.is_open()) return false;
  if (line.size() + 1 > maxBytes_) line = line.substr(0, static_cast<size_t>(maxBytes_ - 1));
  // With a cap of 10 and size_ at 6, a 4-byte line makes 11 and rotates; an empty file is never
  // rotated.
  if (size_ + line.size() + 1 > maxBytes_ && size_ > 0) Rotate();
  if (!out_.is_open()) return false;
  out_ << line << '\n';
  out_.flush();
  if (!out_) {
    out_.clear();
    return false;
  }
  size_ += line.size() + 1;
  return true;
}

}  // namespace engine
