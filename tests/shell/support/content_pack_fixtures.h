#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/net/http_client.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/asset_bundle_database.h"
#include "shell/content_packs/content_pack_format.h"
#include "shell/content_packs/md5_utilities.h"
#include "shell/popups/waiting_box.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace shell::testing {

namespace fs = std::filesystem;
using ErrorCode = AssetBundleController::ErrorCode;

inline std::optional<std::string> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The waiting overlay as a record of what it was asked to do, installed in
// place of the real one (and never added to an object).
class RecordingWaitingBox final : public WaitingBox {
 public:
  void ShowQueue() override {
    ++count_;
    texts_.push_back("");
    cancelShown_ = false;
    events_.push_back("ShowQueue");
  }
  void HideQueue() override {
    --count_;
    events_.push_back("HideQueue");
  }
  void ToMinimise() override { events_.push_back("ToMinimise"); }
  void UpdateTextStatus(std::string_view text) override { texts_.emplace_back(text); }
  void ShowCancelButton() override {
    cancelShown_ = true;
    events_.push_back("ShowCancelButton");
  }
  void HideCancelButton() override {
    cancelShown_ = false;
    events_.push_back("HideCancelButton");
  }
  // What a press of the cancel button does.
  bool PressCancel() {
    if (!cancelShown_ || !onClickCancel) return false;
    // A copy: the action may clear onClickCancel.
    auto action = onClickCancel;
    action();
    return true;
  }

  int count() const { return count_; }
  bool cancelShown() const { return cancelShown_; }
  const std::vector<std::string>& texts() const { return texts_; }
  const std::string& text() const { return texts_.empty() ? empty_ : texts_.back(); }
  bool HasText(std::string_view text) const { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); }
  const std::vector<std::string>& events() const { return events_; }
  int CountEvent(std::string_view event) const {
    return static_cast<int>(std::count(events_.begin(), events_.end(), event));
  }

 private:
  int count_ = 0;
  bool cancelShown_ = false;
  std::vector<std::string> texts_;
  std::vector<std::string> events_;
  std::string empty_;
};

// Entries of test packs.
inline PackEntry SpriteEntry(const std::string& path, const std::string& fill = "#3E8EDE", float w = 120,
                             float h = 80) {
  engine::Json drawing = {{"size", {w, h}}, {"shape", "rounded"}, {"radius", 12}, {"fill", fill}};
  return {path, PackEntryKind::kSprite, drawing.dump()};
}
inline PackEntry SkeletonEntry(const std::string& path) {
  engine::Json data = {{"figure", "bird"},
                         {"animations", {{"idle", {{"duration", 1.6}}}, {"walk", {{"duration", 1.0}}}}},
                         {"defaultMix", 0.1},
                         {"mixes", {{{"from", "idle"}, {"to", "walk"}, {"duration", 0.25}}}}};
  return {path, PackEntryKind::kSkeleton, data.dump()};
}
inline PackEntry TemplateEntry(const std::string& path, const std::string& sprite, const std::string& skeleton = {}) {
  engine::Json node = {{"name", "Item"}, {"size", {300, 200}}, {"children", engine::Json::array()}};
  node["children"].push_back({{"name", "Picture"}, {"sprite", sprite}});
  if (!skeleton.empty()) node["children"].push_back({{"name", "Bird"}, {"skeleton", skeleton}, {"animation", "idle"}});
  return {path, PackEntryKind::kTemplate, node.dump()};
}

inline std::string PackBytes(std::vector<PackEntry> entries) {
  std::string error;
  auto bytes = ContentPackFormat::Write(std::move(entries), &error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

inline AssetBundleData::PackContentData Content(std::string name, std::string path,
                                                std::vector<std::string> dependencies = {}, bool gift = false) {
  return {std::move(name), std::move(path), std::move(dependencies), gift};
}

// A catalogue row whose digests are those of `bytes`.
inline AssetBundleData Record(AssetBundleId id, std::string name, const std::string& bytes,
                              std::vector<AssetBundleData::PackContentData> contents) {
  AssetBundleData record;
  record.packId = id;
  record.packName = std::move(name);
  record.packContent = std::move(contents);
  record.md5 = MD5Utilities::CalculateMD5(bytes);
  record.sha256 = MD5Utilities::CalculateSHA256(bytes);
  return record;
}

// How the test server answers for one pack file.
enum class Serve {
  kWhole,    // the bytes at once
  kMissing,  // 404
  kStall,    // accepts the request and sends nothing until the test ends
  kTrickle,  // the bytes in the given chunks, one per AllowChunks
  kCutOff,   // announces the whole length, sends half, drops the connection
  kWrong,    // other bytes of the same length (one byte changed)
};

// A cpp-httplib server of pack files on 127.0.0.1, under "/AssetBundle/".
class PackServer {
 public:
  PackServer() {
    server_.routes().Get(R"(/AssetBundle/([A-Za-z0-9_.\-]+))",
                         [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    server_.Start();
  }
  ~PackServer() { Close(); }

  // Opens every gate, so that no handler holds the server when it stops.
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    server_.Release();
  }

  std::string BaseUrl() const { return server_.Url("/AssetBundle/"); }

  void Set(const std::string& file, std::string bytes, Serve serve = Serve::kWhole, std::vector<size_t> chunks = {}) {
    std::lock_guard lock(mutex_);
    files_[file] = {std::move(bytes), serve, std::move(chunks)};
  }
  int hits(const std::string& file) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(file);
    return it == hits_.end() ? 0 : it->second;
  }
  // Lets `n` more chunks of trickling files go.
  void AllowChunks(int n) {
    {
      std::lock_guard lock(mutex_);
      allowed_ += n;
    }
    changed_.notify_all();
  }
  void AllowAll() { AllowChunks(1 << 20); }

 private:
  struct File {
    std::string bytes;
    Serve serve = Serve::kWhole;
    std::vector<size_t> chunks;
  };

  void Answer(const httplib::Request& req, httplib::Response& res) {
    File file;
    {
      std::lock_guard lock(mutex_);
      const std::string name = req.matches[1];
      ++hits_[name];
      auto it = files_.find(name);
      if (it == files_.end()) {
        res.status = 404;
        return;
      }
      file = it->second;
    }
    const auto bytes = std::make_shared<const std::string>(file.bytes);
    switch (file.serve) {
      case Serve::kWhole:
        res.set_content(*bytes, "application/octet-stream");
        return;
      case Serve::kMissing:
        res.status = 404;
        return;
      case Serve::kStall:
        server_.WaitForRelease();
        res.status = 503;
        return;
      case Serve::kWrong: {
        std::string wrong = *bytes;
        wrong[wrong.size() / 2] = static_cast<char>(wrong[wrong.size() / 2] ^ 0x5A);
        res.set_content(wrong, "application/octet-stream");
        return;
      }
      case Serve::kCutOff:
        res.set_content_provider(bytes->size(), "application/octet-stream",
                                 [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset > 0) return false;
                                   sink.write(bytes->data(), bytes->size() / 2);
                                   return true;
                                 });
        return;
      case Serve::kTrickle: {
        auto chunks = std::make_shared<std::vector<size_t>>(file.chunks);
        auto sent = std::make_shared<size_t>(0);
        res.set_content_provider(bytes->size(), "application/octet-stream",
                                 [this, bytes, chunks, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                                   if (!WaitForChunk(*sent)) return false;
                                   const size_t size = *sent < chunks->size() ? (*chunks)[*sent] : length;
                                   ++*sent;
                                   sink.write(bytes->data() + offset, std::min(size, length));
                                   return true;
                                 });
        return;
      }
    }
  }

  // True when chunk number `index` may go; false once the test is ending.
  bool WaitForChunk(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return closing_ || allowed_ > static_cast<int>(index); });
    return !closing_ && allowed_ > static_cast<int>(index);
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, File> files_;
  std::map<std::string, int> hits_;
  int allowed_ = 0;
  bool closing_ = false;
  test_support::LoopbackServer server_;
};

// The one outcome of a request, and how often an action ran.
template <typename T>
struct Outcome {
  int successes = 0;
  int failures = 0;
  std::optional<T> value;
  std::optional<ErrorCode> code;
  int calls() const { return successes + failures; }
};

// An application root with the content-pack service, a recording waiting
// box, a data folder and a pack server. The service's timers run on the
// engine's manual clock: a test moves time by stepping frames, and waits for
// the real network (without moving time) with PumpNetwork.
class ContentPackTest : public ::testing::Test {
 protected:
  ContentPackTest() {
    device::LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(data.path());
    WaitingBox::Install(app.engine(), &box);
    AssetBundleData::SetBaseNetPath(server.BaseUrl());
    root = app.engine().CreateObject("GameController");
    root->DontDestroyOnLoad();
    controller = root->AddComponent<AssetBundleController>();
    app.Step();
  }
  ~ContentPackTest() override {
    server.Close();
    WaitingBox::Install(app.engine(), nullptr);
  }

  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  std::string LocalPath(const AssetBundleData& record) const { return record.LocalPath(data.path()); }

  template <typename T>
  std::shared_ptr<Outcome<T>> Request(const std::string& contentName, AssetBundleId packId,
                                      bool isMinimiseOnLoad = false) {
    auto outcome = std::make_shared<Outcome<T>>();
    controller->DownloadOrCache<T>(
        contentName, packId,
        [outcome](T value) {
          ++outcome->successes;
          outcome->value = std::move(value);
        },
        [outcome](ErrorCode code) {
          ++outcome->failures;
          outcome->code = code;
        },
        isMinimiseOnLoad);
    return outcome;
  }

  // Steps frames until `done` holds. While a transfer is on the wire it waits
  // for the worker's idle signal without stepping, so that the service's
  // clock does not move under a slow network; the real-time bound only
  // catches a hung test.
  template <typename Pred>
  [[nodiscard]] bool PumpNetwork(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + device::testing::kWorkerTimeout;
    engine::Scheduler& scheduler = app.engine().scheduler();
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (scheduler.workInFlight() > 0) {
        if (!scheduler.AwaitIdle(deadline)) return false;
      } else {
        app.Step();
      }
    }
    return true;
  }

  // Waits in real time, without stepping, for the pack's running download to
  // hold more than `bytes`: every byte that arrives is progress of the
  // transfer's work, which wakes the wait.
  [[nodiscard]] bool WaitForBytesAbove(AssetBundleId packId, uint64_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + device::testing::kWorkerTimeout;
    engine::Scheduler& scheduler = app.engine().scheduler();
    for (;;) {
      const uint64_t seen = scheduler.activity();
      auto status = controller->DownloadStatusOf(packId);
      if (status && status->downloadedBytes > bytes) return true;
      if (!scheduler.AwaitActivity(seen, deadline)) return false;
    }
  }

  // Declared first, destroyed last: the engine (and its HTTP client) goes
  // before the server it talks to.
  PackServer server;
  test_support::TempFolder data;
  engine::HeadlessApp app{Options()};
  RecordingWaitingBox box;
  engine::Object* root = nullptr;
  AssetBundleController* controller = nullptr;
};

}  // namespace shell::testing
