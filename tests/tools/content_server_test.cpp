/*
 * Drives the pack routes over real HTTP. The fixture lays out a folder tree that mixes servable
 * packs with files, folders and a link that must stay hidden, mounts the routes over it and
 * collects the lines they log. The tests then ask for paths and compare status, body and log line,
 * and the last one calls ReadPack with no server at all.
 */
#include "content_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace contentserver {
namespace {

namespace fs = std::filesystem;

// The pack routes on 127.0.0.1 over a folder of files, and a client for them.
class ContentServerTest : public ::testing::Test {
 protected:
  ContentServerTest() {
    // Creates "packs" on the way to "sub". This has to come before the writes, since an ofstream
    // does not create missing folders and would fail without a word.
    fs::create_directories(dir() / "sub");
    Write(dir() / "home_decor_forest.ndata", "forest pack");
    Write(dir() / "v1.2-pack_x.ndata", "dotted");
    Write(dir() / "sub" / "inner.ndata", "inner");
    Write(dir() / "notes.txt", "notes");
    Write(top() / "outside.ndata", "outside");
    // The link's own name looks like any other pack's, so its 404 cannot come from a check of the
    // name alone.
    fs::create_symlink(top() / "outside.ndata", dir() / "link.ndata");
    fs::create_directories(dir() / "folder.ndata");
    AddPackRoutes(server_.routes(), dir(), [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
    server_.Start();
  }

  fs::path top() const { return folder_.path(); }
  fs::path dir() const { return top() / "packs"; }
  static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  // The result is empty when no response arrived, so callers assert it before they read its status
  // or body.
  httplib::Result Get(const std::string& path) {
    httplib::Client client("127.0.0.1", server_.port());
    return client.Get(path);
  }

  // Members are destroyed in reverse order: the server goes first and the folder last, so the
  // files outlast the handlers that read them.
  test_support::TempFolder folder_{"content-server"};
  // Before the server, which stops first: its handlers log here.
  std::mutex mutex_;
  std::vector<std::string> lines_;
  test_support::LoopbackServer server_;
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
    // "outside" is what the file above the folder holds. Some of the paths contain the word too,
    // so a 404 body that echoed the path would also fail here.
    EXPECT_TRUE(res->body.find("outside") == std::string::npos) << path;
  }
}

TEST(ContentServer, ReadPackRefusesFoldersAndMissingFiles) {
  // "." joined to an existing folder names that folder itself.
  EXPECT_FALSE(ReadPack(fs::temp_directory_path(), "."));
  EXPECT_FALSE(ReadPack("/nonexistent-folder", "x.ndata"));
}

}  // namespace
}  // namespace contentserver
