#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace bench_support {

// A fresh folder for a benchmark's files under PERCHLINE_BENCH_TMP, else the
// system temporary folder, named after the process and `name`; removed
// afterwards. Point PERCHLINE_BENCH_TMP at the disk the game uses: a store
// commit costs one fsync there.
class BenchFolder {
 public:
  explicit BenchFolder(std::string_view name) {
    const char* root = std::getenv("PERCHLINE_BENCH_TMP");
    path_ = (root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) /
            ("perchline-bench-" + std::to_string(getpid()) + "-" + std::string(name));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench_support
