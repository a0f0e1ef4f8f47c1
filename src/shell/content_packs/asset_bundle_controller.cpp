/*
 * Serves requests for pack contents: it looks up the record, makes sure a verified file is on
 * disk, opens the pack, loads the content after its dependencies and reports one outcome. Requests
 * for a pack that is already downloading, opening or loading the same content join a list of
 * waiters instead of repeating the work. Callbacks check that the controller still exists, and
 * steps queued for a pack entry compare generations to see whether it was replaced. Tables are
 * updated before callbacks run, because a callback may start another request or clear the cache.
 */
#include "shell/content_packs/asset_bundle_controller.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/net/http_client.h"
#include "platform/ui/ui_system.h"
#include "shell/content_packs/md5_utilities.h"
#include "shell/core/my_debug_tool.h"
#include "shell/popups/waiting_box.h"

namespace shell {

using engine::Log;
using ErrorCode = AssetBundleController::ErrorCode;
namespace fs = std::filesystem;

namespace detail {

void LogConvertFail(std::string_view contentName) {
  Log::Error(Log::Line("AssetBundleController: ", AssetBundleController::ErrorCodeName(ErrorCode::CantConvertType),
                       " (", contentName, ")"));
}

void LogLoadedObjectError(std::string_view message, std::string_view contentName) {
  Log::Error(Log::Line(message, "\n", contentName));
}

// Falls back to the raw type name if demangling fails. The demangled buffer comes from malloc, so
// it is released with free, which accepts null.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

}  // namespace detail

// One call of DownloadOrCache, from its lookups to its one outcome.
struct AssetBundleController::Request {
  AssetBundleId packId{};
  std::string contentName;
  std::shared_ptr<const AssetBundleData> record;
  AssetBundleData::PackContentData content;
  std::string localPath;
  LoadedAction onSuccess;  // the typed layer
  FailAction onFail;       // the caller's own; may be empty
  bool isMinimiseOnLoad = false;
  // The box whose show count this request raised.
  engine::Ref<WaitingBox> box;
  // Set by the first outcome; Succeed and Fail both return at once when it is already set.
  bool ended = false;
};

// One transfer of a pack file and every request waiting for it.
struct AssetBundleController::Download {
  AssetBundleId packId{};
  std::shared_ptr<const AssetBundleData> record;
  std::string localPath;
  std::shared_ptr<net::HttpTransfer> transfer;
  engine::TimerHandle watchdog;
  engine::TimerHandle cancelTimer;
  engine::TimerHandle deadline;
  // Starts at zero, so a transfer that has received nothing by the first watchdog tick counts as
  // stalled.
  uint64_t lastCheckBytes = 0;
  bool cancelOffered = false;
  std::vector<std::shared_ptr<Request>> waiters;
};

// An entry of the opened-pack table with the requests waiting on it. The
// generation tells a step queued for an entry that ClearCache has since
// replaced it.
struct AssetBundleController::PackState {
  struct Waiter {
    std::function<void()> onComplete;
    FailAction onFail;
  };
  AssetBundleDataRuntime runtime;
  uint64_t generation = 0;
  std::vector<Waiter> openWaiters;
  // Keyed by content path; a list exists only while a load of that path is queued.
  std::map<std::string, std::vector<std::pair<LoadedAction, FailAction>>, std::less<>> loadWaiters;
};

namespace {

// Counted per engine, like the entries they stamp.
struct Generations {
  uint64_t last = 0;
};

// The counter is raised before it is returned, so the first generation is 1 and the default 0
// never matches a stamped entry.
uint64_t NextGeneration(engine::Engine& world) { return ++world.Extension<Generations>().last; }

std::string ProgressText(float progress) {
  // The cast cuts off the fraction, so 0.999 shows as 99% and 100% appears only at full progress.
  return "Downloading... " + std::to_string(static_cast<int>(progress * 100.0f)) + "%";
}

}  // namespace

std::string_view AssetBundleController::ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::NotFoundPack:
      return "NotFoundPack";
    case ErrorCode::NotFoundContent:
      return "NotFoundContent";
    case ErrorCode::DownloadFail:
      return "DownloadFail";
    case ErrorCode::PackNotLoaded:
      return "PackNotLoaded";
    case ErrorCode::LoadContentFail:
      return "LoadContentFail";
    case ErrorCode::LoadDependencyFail:
      return "LoadDependencyFail";
    case ErrorCode::CantConvertType:
      return "CantConvertType";
    case ErrorCode::DownloadTimeout:
      return "DownloadTimeout";
    case ErrorCode::UserCancelDownload:
      return "UserCancelDownload";
  }
  return "?";
}

void AssetBundleController::Init(std::vector<AssetBundleData> database) {
  _database.clear();
  for (AssetBundleData& record : database) {
    // Records are shared, so a request or download already running keeps the one it started with
    // when the database is replaced.
    _database.push_back(std::make_shared<const AssetBundleData>(std::move(record)));
  }
  _loadedAssetPack.clear();
}

std::shared_ptr<const AssetBundleData> AssetBundleController::FindRecord(AssetBundleId packId) const {
  // If two records have the same id, the first one wins.
  for (const auto& record : _database) {
    if (record->packId == packId) return record;
  }
  return nullptr;
}

const AssetBundleData* AssetBundleController::GetAssetDataFromId(AssetBundleId packId) const {
  return FindRecord(packId).get();
}

const std::string* AssetBundleController::PackName(AssetBundleId packId) const {
  const AssetBundleData* record = GetAssetDataFromId(packId);
  return record ? &record->packName : nullptr;
}

WaitingBox* AssetBundleController::Box() const { return box_.get(); }

// Posts a step to the scheduler and drops it if the controller is gone by then. Steps take the
// controller as an argument so that they need not capture `this`.
void AssetBundleController::NextFrame(std::function<void(AssetBundleController&)> step) {
  engine().scheduler().Post([self = RefAs<AssetBundleController>(), step = std::move(step)] {
    if (AssetBundleController* controller = self.get()) step(*controller);
  });
}

// ---- the request ----

void AssetBundleController::Start(std::string contentName, AssetBundleId packId, LoadedAction onSuccess,
                                  FailAction onFail, bool isMinimiseOnLoad) {
  auto request = std::make_shared<Request>();
  request->packId = packId;
  request->contentName = std::move(contentName);
  request->onSuccess = std::move(onSuccess);
  request->onFail = std::move(onFail);
  request->isMinimiseOnLoad = isMinimiseOnLoad;

  request->record = FindRecord(packId);
  if (!request->record) return Fail(request, ErrorCode::NotFoundPack);
  const AssetBundleData& record = *request->record;
  const AssetBundleData::PackContentData* content = record.FindContent(request->contentName);
  if (!content) return Fail(request, ErrorCode::NotFoundContent);
  request->content = *content;
  const fs::path dataFolder = device::Device::Of(engine()).persistentDataPath();
  // Without a data folder there is nowhere to keep packs: the cache is always
  // missed and the download cannot be stored.
  if (!dataFolder.empty()) request->localPath = record.LocalPath(dataFolder);

  // Only a request that passed its lookups touches the box, so those two
  // failures leave it as it was.
  if (WaitingBox* box = WaitingBox::Setup(engine())) {
    // The request keeps its own reference besides the shared one, so its HideQueue goes to the
    // same box on which it called ShowQueue.
    box_ = box->RefAs<WaitingBox>();
    request->box = box_;
    box->ShowQueue();
  }

  // This must come before the cache check: StartDownload deletes the old file, so the check would
  // miss and start a second transfer of the same pack.
  auto running = downloads_.find(packId);
  if (running != downloads_.end()) {
    // The file is gone or stale until this download lands; wait for it.
    running->second->waiters.push_back(request);
    return;
  }
  if (IsCached(record, request->localPath)) {
    // A cached pack minimises the box now; otherwise that waits until the download has landed.
    if (request->isMinimiseOnLoad) {
      if (WaitingBox* box = request->box.get()) box->ToMinimise();
    }
    OpenAndLoad(request);
    return;
  }
  StartDownload(request);
}

bool AssetBundleController::IsCached(const AssetBundleData& record, const std::string& localPath) const {
  std::error_code ec;
  // An unreadable path or a folder counts as a miss, not as an error. In the comparison that
  // follows, SHA-256 is computed only when the MD5 already matches.
  if (localPath.empty() || !fs::is_regular_file(localPath, ec)) return false;
  // Hashed on every request, also when the pack is open: the file is the
  // truth, and a file changed under a running game is caught here.
  return MD5Utilities::CalculateMD5(fs::path(localPath)) == record.md5 &&
         MD5Utilities::CalculateSHA256(fs::path(localPath)) == record.sha256;
}

// Chains the two stages: open the pack, then load the content with its dependencies. A failure in
// either stage ends in Fail, and each callback looks the controller up again because frames may
// pass between them.
void AssetBundleController::OpenAndLoad(const std::shared_ptr<Request>& request) {
  auto self = RefAs<AssetBundleController>();
  CacheOrLoadPack(
      request->packId, request->localPath,
      [self, request] {
        AssetBundleController* controller = self.get();
        if (!controller) return;
        controller->LoadContentAsync(
            request->packId, request->content.contentPath, request->content.dependentList,
            [self, request](const std::shared_ptr<const PackAsset>& asset) {
              if (AssetBundleController* c = self.get()) c->Succeed(request, asset);
            },
            [self, request](ErrorCode code) {
              if (AssetBundleController* c = self.get()) c->Fail(request, code);
            });
      },
      [self, request](ErrorCode code) {
        if (AssetBundleController* controller = self.get()) controller->Fail(request, code);
      });
}

void AssetBundleController::Succeed(const std::shared_ptr<Request>& request,
                                    const std::shared_ptr<const PackAsset>& asset) {
  if (request->ended) return;
  request->ended = true;
  // Trouble with the gift icon is only logged; the request still succeeds and the caller still
  // gets the asset. The icon is stored before onSuccess runs, so the caller can already use it
  // there.
  if (request->content.isGiftDBParse) {
    // A null pointer means there is no gift table or no matching gift in it. Otherwise it points
    // at the gift's icon slot, which is filled below.
    std::optional<Sprite>* icon =
        giftTable_ ? giftTable_->ParseFromAssetBundle(request->packId, request->contentName) : nullptr;
    auto texture = std::dynamic_pointer_cast<const TextureAsset>(asset);
    if (!icon) {
      Log::Error(Log::Line("Not found Gift| ", request->contentName));
    } else if (!texture) {
      Log::Error(Log::Line("Parse Fail| ", request->contentName));
    } else {
      // Known to the UI by name at once, so the reward's views can show it.
      *icon = Sprite::Create(texture);
      (*icon)->RegisterWith(ui::UiSystem::Of(engine()).sprites());
    }
  }
  // The box is released before the caller is told, so a new request made inside onSuccess raises
  // its own count afterwards.
  if (WaitingBox* box = request->box.get()) box->HideQueue();
  if (request->onSuccess) request->onSuccess(asset);
}

void AssetBundleController::Fail(const std::shared_ptr<Request>& request, ErrorCode code) {
  if (request->ended) return;
  // Set before any callback, so a caller that re-enters the controller cannot bring about a second
  // outcome for this request.
  request->ended = true;
  if (WaitingBox* box = request->box.get()) box->HideQueue();
  Log::Error(Log::Line("AssetBundleController: ", ErrorCodeName(code), " (", request->contentName, " in ",
                       AssetBundleIdName(request->packId), ")"));
  if (request->onFail) request->onFail(code);
}

// ---- download ----

void AssetBundleController::StartDownload(const std::shared_ptr<Request>& request) {
  auto download = std::make_shared<Download>();
  download->packId = request->packId;
  download->record = request->record;
  download->localPath = request->localPath;
  download->waiters.push_back(request);
  // Entered in the table before the transfer starts, so that later requests for this pack find it
  // and join its waiters.
  downloads_[request->packId] = download;

  WaitingBox* box = Box();
  if (box) box->UpdateTextStatus("Downloading...");

  if (!download->localPath.empty()) {
    const fs::path path(download->localPath);
    Log::Info(Log::Line("AssetBundle path: ", path.string(), " folder: ", path.parent_path().string()));
    std::error_code ec;
    // Errors from creating the folder or removing the old file do not stop the transfer.
    fs::create_directories(path.parent_path(), ec);
    // From here on a failed download leaves no file behind.
    fs::remove(path, ec);
  }

  net::HttpOptions options;
  // The stall watchdog and the deadline below decide, on the engine's clock.
  options.timeoutSeconds = 0;
  options.maxBodyBytes = ContentPackFormat::kMaxPackBytes;
  auto self = RefAs<AssetBundleController>();
  // The download owns its transfer, and the transfer holds these callbacks; a strong pointer here
  // would form a cycle and keep both alive. A callback that finds the download gone does nothing.
  std::weak_ptr<Download> weak = download;
  download->transfer = net::HttpClient::Of(engine()).Get(
      download->record->NetPath(),
      [self, weak](const net::HttpResponse& response) {
        AssetBundleController* controller = self.get();
        auto running = weak.lock();
        if (controller && running) controller->OnDownloadDone(running, response);
      },
      options,
      [self](float progress, uint64_t) {
        // The box has one status text, so with several downloads running it shows whichever
        // reported last.
        if (AssetBundleController* controller = self.get()) {
          if (WaitingBox* b = controller->Box()) b->UpdateTextStatus(ProgressText(progress));
        }
      });

  engine::Scheduler& scheduler = engine().scheduler();
  download->watchdog = scheduler.Every(
      kStallSeconds,
      [self, weak] {
        AssetBundleController* controller = self.get();
        auto running = weak.lock();
        if (controller && running) controller->WatchdogTick(running);
      },
      engine::TimeKind::kReal, object().ref());
  // A server that drips a byte now and then never stalls; this ends it.
  download->deadline = scheduler.After(
      kMaxDownloadSeconds,
      [self, weak] {
        AssetBundleController* controller = self.get();
        auto running = weak.lock();
        if (!controller || !running) return;
        Log::Error(Log::Line("Cancel by download taking longer than ", kMaxDownloadSeconds, "s"));
        // Stopping the watchdog first keeps it from aborting the same transfer again. The waiters
        // then fail with DownloadFail, just as after a stall.
        running->watchdog.Cancel();
        running->transfer->Abort();
      },
      engine::TimeKind::kReal, object().ref());
  // This timer only offers the cancel button; the transfer goes on until the user presses it or
  // another limit ends it.
  download->cancelTimer = scheduler.After(
      Timeout,
      [self, weak] {
        AssetBundleController* controller = self.get();
        auto running = weak.lock();
        if (!controller || !running) return;
        running->cancelOffered = true;
        if (WaitingBox* b = controller->Box()) b->ShowCancelButton();
      },
      engine::TimeKind::kReal, object().ref());
  if (box) {
    // The box has a single cancel action, so it stops all running downloads, not just this one.
    box->onClickCancel = [self] {
      if (AssetBundleController* controller = self.get()) controller->CancelDownloads();
    };
    // Remembers that the action on the box was set here, so that cleanup clears it only in that
    // case.
    ownsCancel_ = true;
  }
}

void AssetBundleController::WatchdogTick(const std::shared_ptr<Download>& download) {
  const uint64_t bytes = download->transfer->downloadedBytes();
  Log::Info(MyDebugTool::Color(Log::Line("Current DownloadBytes: ", bytes), engine::Color{0, 1, 0, 1}));
  // Any new byte since the last tick counts as progress. If the first tick sees 4096 bytes and the
  // second sees 4096 again, the second aborts; had the first seen 0, it would have aborted itself.
  // A stall is therefore noticed between one and two intervals after the last byte.
  if (bytes == download->lastCheckBytes) {
    Log::Error("Cancel by not download any data in 3s");
    download->watchdog.Cancel();
    // The completion follows, once, as an aborted transfer.
    download->transfer->Abort();
  }
  download->lastCheckBytes = bytes;
}

// Takes a download out of service: stops its timers, removes it from the table and tidies the box.
// It must run before the waiters are told, so that a waiter asking for the same pack again starts
// a new transfer instead of joining a finished one.
void AssetBundleController::EndDownload(const std::shared_ptr<Download>& download) {
  download->watchdog.Cancel();
  download->cancelTimer.Cancel();
  download->deadline.Cancel();
  // Callers hold their own shared pointer, so the download survives this erase and its waiters can
  // still be served.
  downloads_.erase(download->packId);
  WaitingBox* box = Box();
  if (!box) return;
  // The button stays up while another running download has already offered it.
  bool offered = false;
  for (const auto& [id, other] : downloads_) offered |= other->cancelOffered;
  if (!offered) box->HideCancelButton();
  if (downloads_.empty() && ownsCancel_) {
    box->onClickCancel = nullptr;
    ownsCancel_ = false;
  }
}

void AssetBundleController::FailWaiters(const std::shared_ptr<Download>& download, ErrorCode code) {
  // The list cannot grow during this loop, because the download has already left the table and new
  // requests no longer find it.
  for (const auto& waiter : download->waiters) Fail(waiter, code);
}

// Checks in order: transfer result, MD5, SHA-256, then the write to disk. The first failure fails
// all waiters with DownloadFail, and since the body is verified before it is written, bytes with
// wrong digests never reach the cache.
void AssetBundleController::OnDownloadDone(const std::shared_ptr<Download>& download,
                                           const net::HttpResponse& response) {
  EndDownload(download);
  WaitingBox* box = Box();
  if (box) box->UpdateTextStatus(ProgressText(download->transfer->progress()));
  if (response.result != net::HttpResult::kSuccess) {
    Log::Error(Log::Line("Download Fail: ", net::HttpResultName(response.result)));
    return FailWaiters(download, ErrorCode::DownloadFail);
  }
  if (MD5Utilities::CalculateMD5(response.body) != download->record->md5) {
    Log::Error("Download Fail: Wrong MD5");
    return FailWaiters(download, ErrorCode::DownloadFail);
  }
  if (MD5Utilities::CalculateSHA256(response.body) != download->record->sha256) {
    Log::Error("Download Fail: Wrong SHA-256");
    return FailWaiters(download, ErrorCode::DownloadFail);
  }
  // Preset for the case of an empty path, where the write is skipped and leaves no message of its
  // own.
  std::string error = "no data folder to keep packs in";
  if (download->localPath.empty() || !engine::WriteFileAtomically(download->localPath, response.body, &error)) {
    Log::Error(Log::Line("Download Fail: ", error));
    return FailWaiters(download, ErrorCode::DownloadFail);
  }
  // If the pack has no entry yet, the first waiter queues its opening and the others join that
  // entry, so three waiters still cause one read of the file.
  for (const auto& waiter : download->waiters) {
    if (box) {
      if (waiter->isMinimiseOnLoad) box->ToMinimise();
      box->UpdateTextStatus("Loading...");
    }
    OpenAndLoad(waiter);
  }
}

void AssetBundleController::CancelDownloads() {
  // Copied first because EndDownload erases from `downloads_`, which would invalidate a loop over
  // the table itself.
  std::vector<std::shared_ptr<Download>> cancelled;
  for (const auto& [id, download] : downloads_) cancelled.push_back(download);
  for (const auto& download : cancelled) {
    // Drops the completion: nothing of this transfer reaches a waiter again.
    download->transfer->Cancel();
    EndDownload(download);
  }
  // Waiters are told only after all downloads have ended, so a download started from one of their
  // failure actions is not caught up in this cancel.
  for (const auto& download : cancelled) FailWaiters(download, ErrorCode::UserCancelDownload);
}

// A snapshot of the running transfer; nullopt means that none is running for this pack, whether or
// not its file is cached.
std::optional<AssetBundleController::DownloadStatus> AssetBundleController::DownloadStatusOf(
    AssetBundleId packId) const {
  auto it = downloads_.find(packId);
  if (it == downloads_.end()) return std::nullopt;
  const Download& download = *it->second;
  return DownloadStatus{download.transfer->downloadedBytes(), download.transfer->progress(), download.cancelOffered};
}

void AssetBundleController::OnRemoved() {
  // The service goes with the application root: its requests end unheard.
  for (const auto& [id, download] : downloads_) {
    // Cancel, unlike Abort, delivers no completion, so nothing calls back into the controller
    // while it is being removed.
    download->transfer->Cancel();
    download->watchdog.Cancel();
    download->cancelTimer.Cancel();
    download->deadline.Cancel();
  }
  downloads_.clear();
  if (ownsCancel_) {
    if (WaitingBox* box = Box()) box->onClickCancel = nullptr;
  }
}

// ---- opening packs and loading contents ----

const AssetBundleController::AssetBundleDataRuntime* AssetBundleController::LoadedPack(AssetBundleId packId) const {
  // An entry exists from the moment opening is queued, so the result may hold a null assetBundle.
  // The pointer is good only while the entry stays in the table.
  auto it = _loadedAssetPack.find(packId);
  return it == _loadedAssetPack.end() ? nullptr : &it->second->runtime;
}

// Handles three cases: no entry starts the opening, an entry without a bundle adds the caller to
// its waiters, and an open pack calls onComplete at once, before this function returns.
void AssetBundleController::CacheOrLoadPack(AssetBundleId packId, std::string packPath,
                                            std::function<void()> onComplete, FailAction onFail) {
  auto it = _loadedAssetPack.find(packId);
  if (it == _loadedAssetPack.end()) {
    LoadPackAsync(packId, std::move(packPath), std::move(onComplete), std::move(onFail));
    return;
  }
  PackState& state = *it->second;
  if (!state.runtime.assetBundle) {
    Log::Info(Log::Line("Loading... ", AssetBundleIdName(packId)));
    state.openWaiters.push_back({std::move(onComplete), std::move(onFail)});
    return;
  }
  onComplete();
}

void AssetBundleController::LoadPackAsync(AssetBundleId packId, std::string packPath, std::function<void()> onComplete,
                                          FailAction onFail) {
  auto state = std::make_shared<PackState>();
  state->generation = NextGeneration(engine());
  state->openWaiters.push_back({std::move(onComplete), std::move(onFail)});
  // Stored before the step is queued, so that requests made in the meantime wait on this entry
  // instead of opening the pack again.
  _loadedAssetPack[packId] = state;
  const uint64_t generation = state->generation;
  NextFrame([packId, packPath = std::move(packPath), generation](AssetBundleController& self) {
    auto it = self._loadedAssetPack.find(packId);
    // Suppose generation 1 is queued, the cache is cleared and the pack is requested again as
    // generation 2: the first step finds 2 and leaves, and only the second step opens the file.
    if (it == self._loadedAssetPack.end() || it->second->generation != generation) return;
    // Holds the entry's state alive through this step, even after the erase below or a callback
    // that clears the cache.
    const std::shared_ptr<PackState> state = it->second;
    const std::string* name = self.PackName(packId);
    std::string error = "no file";
    auto bundle = packPath.empty()
                      ? nullptr
                      : AssetBundle::LoadFromFile(name ? *name : AssetBundleIdName(packId), packPath, &error);
    // Taken out before any callback runs, because a callback may reach the same entry and change
    // its list.
    std::vector<PackState::Waiter> waiters = std::move(state->openWaiters);
    state->openWaiters.clear();
    if (!bundle) {
      // The file passed its digests, so fetching it again would bring the
      // same bytes: keep it, refuse the pack, and let the next request try.
      Log::Error(Log::Line("Cannot open pack ", AssetBundleIdName(packId), ": ", error));
      // Erased before the failures are reported, so a retry from a failure action begins a new
      // opening.
      self._loadedAssetPack.erase(it);
      for (auto& waiter : waiters) waiter.onFail(ErrorCode::LoadContentFail);
      return;
    }
    // Must be set before the waiters run: a LoadOnePath waiting here checks for the bundle again
    // and would otherwise queue itself once more.
    state->runtime.assetBundle = std::move(bundle);
    for (auto& waiter : waiters) waiter.onComplete();
  });
}

void AssetBundleController::LoadContentAsync(AssetBundleId packId, std::string contentPath,
                                             std::vector<std::string> dependencyPathList, LoadedAction onSuccess,
                                             FailAction onFail) {
  if (dependencyPathList.empty()) {
    LoadContentAsync(packId, std::move(contentPath), std::move(onSuccess), std::move(onFail));
    return;
  }
  // Shared by the callbacks of all dependencies. With two dependencies, the first success lowers
  // `remaining` from 2 to 1 and returns; the second lowers it to 0 and starts the content itself.
  struct Progress {
    size_t remaining;
    bool ended = false;
  };
  auto progress = std::make_shared<Progress>(Progress{dependencyPathList.size()});
  auto self = RefAs<AssetBundleController>();
  auto loadContent =
      std::make_shared<std::function<void()>>([self, packId, contentPath = std::move(contentPath), onSuccess, onFail] {
        if (AssetBundleController* controller = self.get()) {
          controller->LoadContentAsync(packId, contentPath, onSuccess, onFail);
        }
      });
  for (const std::string& dependency : dependencyPathList) {
    LoadContentAsync(
        packId, dependency,
        [progress, loadContent](const std::shared_ptr<const PackAsset>&) {
          // After a failure `ended` is set, so later successes are ignored and the content is
          // never requested.
          if (progress->ended || --progress->remaining > 0) return;
          progress->ended = true;
          (*loadContent)();
        },
        [progress, onFail](ErrorCode) {
          // Only the first failing dependency is reported, and its own code is replaced by
          // LoadDependencyFail. The other loads still finish, but their results are ignored here.
          if (progress->ended) return;
          progress->ended = true;
          onFail(ErrorCode::LoadDependencyFail);
        });
  }
}

void AssetBundleController::LoadContentAsync(AssetBundleId packId, std::string contentPath, LoadedAction onSuccess,
                                             FailAction onFail) {
  auto it = _loadedAssetPack.find(packId);
  if (it == _loadedAssetPack.end()) {
    // Reported at once, inside this call, unlike the outcomes that come from the queued step.
    onFail(ErrorCode::PackNotLoaded);
    return;
  }
  // At least one frame, also when the pack is open already.
  const uint64_t generation = it->second->generation;
  NextFrame([packId, contentPath = std::move(contentPath), generation, onSuccess = std::move(onSuccess),
             onFail = std::move(onFail)](AssetBundleController& self) mutable {
    self.LoadOnePath(packId, contentPath, generation, std::move(onSuccess), std::move(onFail));
  });
}

void AssetBundleController::LoadOnePath(AssetBundleId packId, const std::string& contentPath, uint64_t generation,
                                        LoadedAction onSuccess, FailAction onFail) {
  auto it = _loadedAssetPack.find(packId);
  if (it == _loadedAssetPack.end() || it->second->generation != generation) {
    onFail(ErrorCode::PackNotLoaded);
    return;
  }
  // Keeps the state alive while callbacks below run, since one of them may clear the cache.
  const std::shared_ptr<PackState> state = it->second;
  if (!state->runtime.assetBundle) {
    // Still opening: go on once it is open (or hear why it is not).
    auto self = RefAs<AssetBundleController>();
    // Runs the same lookup again once the pack is open; the generation goes along, so an entry
    // that was replaced meanwhile still gives PackNotLoaded.
    state->openWaiters.push_back({[self, packId, contentPath, generation, onSuccess, onFail] {
                                    if (AssetBundleController* controller = self.get()) {
                                      controller->LoadOnePath(packId, contentPath, generation, onSuccess, onFail);
                                    }
                                  },
                                  onFail});
    return;
  }
  const AssetBundle& bundle = *state->runtime.assetBundle;
  if (!bundle.Contains(contentPath)) {
    Log::Error(Log::Line("not found: ", contentPath));
    onFail(ErrorCode::NotFoundContent);
    return;
  }
  auto& loaded = state->runtime.loadedObject;
  // A path has three states in `loaded`: no key means it was not requested yet, a null value means
  // its load is queued, and an object means it is ready and is handed out at once.
  auto found = loaded.find(contentPath);
  if (found != loaded.end() && found->second) {
    onSuccess(found->second);
    return;
  }
  auto& waiters = state->loadWaiters[contentPath];
  // Joined before the check for a running load, so that both the first request and later ones are
  // served by the same step.
  waiters.emplace_back(std::move(onSuccess), std::move(onFail));
  if (found != loaded.end()) return;  // another request is loading it
  // The null placeholder marks the load as queued, which keeps further requests from queuing a
  // second one.
  loaded.emplace(contentPath, nullptr);
  NextFrame([packId, contentPath, generation](AssetBundleController& self) {
    auto entry = self._loadedAssetPack.find(packId);
    // Silent, because ClearCache has already failed the waiters of an entry it removed.
    if (entry == self._loadedAssetPack.end() || entry->second->generation != generation) return;
    PackState& pack = *entry->second;
    auto asset = pack.runtime.assetBundle->LoadAsset(contentPath);
    // The object is stored and the waiters are moved out before any callback runs, so a callback
    // asking for this path gets it directly. From then on only local values are used, because a
    // callback may clear the cache and destroy `pack`.
    pack.runtime.loadedObject[contentPath] = asset;
    auto waiting = std::move(pack.loadWaiters[contentPath]);
    pack.loadWaiters.erase(contentPath);
    for (auto& [success, fail] : waiting) success(asset);
  });
}

// Forgets the opened packs and fails the requests waiting on them. Files on disk and running
// downloads are untouched, and assets already handed out live on through their shared pointers.
void AssetBundleController::ClearCache() {
  // The table is emptied before the failures are reported, so a request made from a failure action
  // creates a new entry that this loop does not see.
  auto packs = std::move(_loadedAssetPack);
  _loadedAssetPack.clear();
  for (auto& [id, state] : packs) {
    for (auto& waiter : state->openWaiters) waiter.onFail(ErrorCode::PackNotLoaded);
    for (auto& [path, waiters] : state->loadWaiters) {
      for (auto& [success, fail] : waiters) fail(ErrorCode::PackNotLoaded);
    }
  }
}

}  // namespace shell
