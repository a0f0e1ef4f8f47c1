/*
 * Replaces a file in a fixed order: fill the temporary, flush it, close it, then rename it over
 * the target. Renaming before the flush could let a power cut leave the final name on bytes that
 * never reached the disk. Each failing step reports through Fail, which reads errno and so must
 * run before any cleanup call.
 */
#include "platform/engine/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Flushes a folder's entries; some file systems refuse this, which only
// weakens the guarantee against power loss, so it is not an error.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
  std::filesystem::path temporary = path;
  temporary += ".download";
  return temporary;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  const std::filesystem::path temporary = TemporaryPathFor(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + temporary.string());
  // Records the error first, because close and unlink may overwrite errno.
  auto abandon = [&](const std::string& what) {
    const bool failed = Fail(error, what);
    ::close(fd);
    ::unlink(temporary.c_str());
    return failed;
  };
  size_t written = 0;
  // A write may accept fewer bytes than asked: if 4 of 10 are taken, the next call sends the
  // remaining 6. Empty input skips the loop and produces an empty file.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("cannot write " + temporary.string());
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("cannot flush " + temporary.string());
  // The descriptor must not be closed a second time after a failed close, so this path does not
  // use abandon.
  if (::close(fd) != 0) {
    const bool failed = Fail(error, "cannot close " + temporary.string());
    ::unlink(temporary.c_str());
    return failed;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const bool failed = Fail(error, "cannot rename to " + path.string());
    ::unlink(temporary.c_str());
    return failed;
  }
  SyncFolder(path.parent_path());
  return true;
}

}  // namespace engine
