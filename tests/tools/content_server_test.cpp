#include "content_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace contentserver {
namespace {

namespace fs = std::filesystem;

// The pack routes on 127.0.0.1 over a folder of files, and a client for them.
class ContentServerTest : public ::testing::Test {
 protected:
  ContentServerTest() {
    static std::atomic<int> counter{0};
    const char* root = std::getenv("PERCHLINE_TEST_TMP");
    top_ = (root && *root ? fs::path(root) : fs::temp_directory_path()) /
           ("content-server-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(top_);
    fs::create_directories(dir() / "sub");
    Write(dir() / "home_decor_forest.ndata", "forest pack");
    Write(dir() / "v1.2-pack_x.ndata", "dotted");
    Write(dir() / "sub" / "inner.ndata", "inner");
    Write(dir() / "notes.txt", "notes");
    Write(top_ / "outside.ndata", "outside");
    fs::create_symlink(top_ / "outside.ndata", dir() / "link.ndata");
    fs::create_directories(dir() / "folder.ndata");
    AddPackRoutes(server_, dir(), [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~ContentServerTest() override {
    server_.stop();
    thread_.join();
    std::error_code ignored;
    fs::remove_all(top_, ignored);
  }

  fs::path dir() const { return top_ / "packs"; }
  static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  httplib::Result Get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    return client.Get(path);
  }

  fs::path top_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST_F(ContentServerTest, ServesPackFilesDirectlyInItsFolder) {
  for (const auto& [file, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"home_decor_forest.ndata", "forest pack"}, {"v1.2-pack_x.ndata", "dotted"}}) {
    auto res = Get("/AssetBundle/" + file);
    ASSERT_TRUE(res) << file;
    EXPECT_EQ(res->status, 200) << file;
    EXPECT_EQ(res->body, bytes) << file;
  }
  std::lock_guard lock(mutex_);
  ASSERT_FALSE(lines_.empty());
  EXPECT_EQ(lines_.front(), "200 /AssetBundle/home_decor_forest.ndata 11 bytes");
}

TEST_F(ContentServerTest, AnythingElseIsNotFound) {
  for (const char* path :
       {"/AssetBundle/missing.ndata", "/AssetBundle/notes.txt", "/AssetBundle/sub/inner.ndata",
        "/AssetBundle/sub%2Finner.ndata", "/AssetBundle/..%2Foutside.ndata", "/AssetBundle/../outside.ndata",
        "/AssetBundle/link.ndata", "/AssetBundle/folder.ndata", "/home_decor_forest.ndata", "/AssetBundle/", "/"}) {
    auto res = Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_TRUE(res->body.find("outside") == std::string::npos) << path;
  }
}

TEST(ContentServer, ReadPackRefusesFoldersAndMissingFiles) {
  EXPECT_FALSE(ReadPack(fs::temp_directory_path(), "."));
  EXPECT_FALSE(ReadPack("/nonexistent-folder", "x.ndata"));
}

}  // namespace
}  // namespace contentserver
