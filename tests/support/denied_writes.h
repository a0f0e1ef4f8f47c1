#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace test_support {

// A folder its files can be read from but nothing written to, for a child
// process (see RunChild): the player's data folder owned by another user.
//
// Made before the child starts. For an ordinary user the folder and its files
// lose their write permission (given back by the destructor, so the folder
// can be cleaned up and reopened). Root writes whatever the permissions say,
// so there the child calls EnterInChild, which makes it another user (nobody)
// for whom the root-owned files are readable only.
class ReadOnlyFolder {
 public:
  static constexpr uid_t kOtherUser = 65534;

  explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (geteuid() == 0) return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored)) Restrict(entry.path());
    Restrict(folder_);
  }
  ~ReadOnlyFolder() {
    for (auto it = modes_.rbegin(); it != modes_.rend(); ++it) chmod(it->first.c_str(), it->second);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // In the child, before it touches the folder. False, with the reason, when
  // this machine cannot arrange it (no user to become, or that user cannot
  // reach the folder); the child should then report a skip.
  bool EnterInChild(std::string* reason) const {
    if (geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
        *reason = "cannot become another user";
        return false;
      }
    }
    if (access(folder_.c_str(), R_OK | X_OK) != 0) {
      *reason = "the folder cannot be read as another user (a parent folder is private)";
      return false;
    }
    if (access(folder_.c_str(), W_OK) == 0) {
      *reason = "the folder stays writable";
      return false;
    }
    return true;
  }

 private:
  void Restrict(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return;
    modes_.emplace_back(path, info.st_mode & 07777);
    chmod(path.c_str(), info.st_mode & 07777 & ~mode_t{0222});
  }

  std::filesystem::path folder_;
  std::vector<std::pair<std::filesystem::path, mode_t>> modes_;
};

// In a child process (see RunChild): no file may grow beyond `bytes`, as on a
// full disk; writes past it fail (EFBIG) instead of raising SIGXFSZ. Files
// already larger stay readable. Root is bound by it too.
inline bool LimitFileSizesInChild(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = bytes;
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace test_support
