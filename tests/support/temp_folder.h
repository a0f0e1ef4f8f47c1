#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

// A fresh folder under PERCHLINE_TEST_TMP (set by ctest) or the system's
// temporary folder, named after `tag`, the process and a count, so that
// tests running side by side never share one; removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(std::string_view tag = "test") {
    static std::atomic<int> counter{0};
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

}  // namespace test_support
