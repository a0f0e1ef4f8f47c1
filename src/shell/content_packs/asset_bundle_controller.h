#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/timing/scheduler.h"
#include "shell/content_packs/asset_bundle.h"
#include "shell/content_packs/asset_bundle_database.h"
#include "shell/core/singleton_component.h"

namespace anim {
class SkeletonData;
}

namespace net {
class HttpTransfer;
struct HttpResponse;
}  // namespace net

namespace shell {

class WaitingBox;

// The reward table as content loading sees it: a content flagged for the
// table becomes the icon of the reward that names it.
class GiftIconTable {
 public:
  virtual ~GiftIconTable() = default;
  // The icon of the reward that shows this content, or nullptr when no reward
  // refers to it.
  virtual std::optional<Sprite>* ParseFromAssetBundle(AssetBundleId packId, std::string_view contentName) = 0;
};

// How a loaded object becomes what a caller asked for. Supported: Sprite (from
// a picture), std::shared_ptr<const TemplateAsset>, std::shared_ptr<const
// SkeletonAsset>, std::shared_ptr<const anim::SkeletonData>, and
// std::shared_ptr<const PackAsset> (anything).
template <typename T>
struct PackCast;

// The content-pack service, on the application root for the whole run: makes
// sure a pack's file is on the device and intact, opens the pack, loads a
// content with its dependencies and hands it over as the kind asked for.
//
// A request's visible life: the waiting box comes up (its show count raised
// once per request), shows "Downloading..." and the progress when the pack
// must be fetched, offers its cancel button from `Timeout` seconds on,
// shows "Loading..." once the bytes are stored, and goes when the content is
// there (minimised meanwhile when asked). Exactly one of the caller's two
// actions runs per request, on the main thread: a success in a later frame,
// NotFoundPack and NotFoundContent during the call.
//
// No request is ever left waiting for good: requests that need the same pack
// share one download and all hear its end, success or failure; a pack that
// opens badly is reported to everyone waiting for it (LoadContentFail) and
// tried again by the next request; and the cancel button ends every download
// it was offered for.
//
// Files: "<data folder>/AssetBundle/<packName>.ndata", written under a
// temporary name and renamed, so a half-written file never stands under the
// pack's name. A file counts only while both its MD5 and its SHA-256 equal the
// catalogue's; one that does not is deleted when its new download starts.
//
// Main thread only.
class AssetBundleController : public SingletonComponent<AssetBundleController> {
 public:
  enum class ErrorCode {
    NotFoundPack = 0,
    NotFoundContent = 1,
    DownloadFail = 2,
    PackNotLoaded = 3,
    LoadContentFail = 4,
    LoadDependencyFail = 5,
    CantConvertType = 6,
    DownloadTimeout = 7,  // never reported: a stalled download is a DownloadFail
    UserCancelDownload = 8,
  };
  static std::string_view ErrorCodeName(ErrorCode code);

  using FailAction = std::function<void(ErrorCode)>;
  using LoadedAction = std::function<void(const std::shared_ptr<const PackAsset>&)>;

  // Seconds of a download after which the waiting box offers its cancel button.
  static constexpr double Timeout = 10;
  // A download that receives nothing for this long (real time) is aborted.
  static constexpr double kStallSeconds = 3;
  // A download still running after this long (real time) is aborted however
  // steadily it moves: the largest pack at about 56 KB/s.
  static constexpr double kMaxDownloadSeconds = 300;

  // One entry of the opened-pack table: the pack once open, and what has been
  // loaded from it (an entry without an object is being loaded).
  struct AssetBundleDataRuntime {
    std::shared_ptr<const AssetBundle> assetBundle;
    std::map<std::string, std::shared_ptr<const PackAsset>, std::less<>> loadedObject;
  };

  struct DownloadStatus {
    uint64_t downloadedBytes = 0;
    float progress = 0;
    bool cancelOffered = false;
  };

  // Takes the catalogue; called once at start-up, before any request.
  void Init(std::vector<AssetBundleData> database);

  // The first catalogue row with this id, or nullptr.
  const AssetBundleData* GetAssetDataFromId(AssetBundleId packId) const;

  template <typename T>
  void DownloadOrCache(const AssetBundleContent& contentData, std::function<void(T)> onSuccess, FailAction onFail = {},
                       bool isMinimiseOnLoad = false) {
    DownloadOrCache<T>(contentData.contentName, contentData.packId, std::move(onSuccess), std::move(onFail),
                       isMinimiseOnLoad);
  }
  // A missing onSuccess ends a successful request silently; a missing onFail
  // only logs.
  template <typename T>
  void DownloadOrCache(std::string contentName, AssetBundleId packId, std::function<void(T)> onSuccess,
                       FailAction onFail = {}, bool isMinimiseOnLoad = false);

  // Opens the pack (or waits for the open already under way), then onComplete.
  void CacheOrLoadPack(AssetBundleId packId, std::string packPath, std::function<void()> onComplete, FailAction onFail);
  // Loads the dependencies side by side, then the content; a failed
  // dependency ends it with LoadDependencyFail and the content is not loaded.
  void LoadContentAsync(AssetBundleId packId, std::string contentPath, std::vector<std::string> dependencyPathList,
                        LoadedAction onSuccess, FailAction onFail);
  // Loads one path of an opened pack, in a later frame.
  void LoadContentAsync(AssetBundleId packId, std::string contentPath, LoadedAction onSuccess, FailAction onFail);

  // An already loaded content as T, loading nothing; nothing (and an error
  // line, except for a path not loaded yet) when it is not there as a T.
  template <typename T>
  std::optional<T> GetLoadedObject(AssetBundleId packId, std::string_view contentName) const;

  // Closes every pack with what was loaded from it (callers keep what they
  // hold); the files stay. Requests still opening or loading from a closed
  // pack end with PackNotLoaded.
  void ClearCache();

  // Where flagged contents put their icons; nullptr: no reward table (each
  // flagged content then logs that it found no reward).
  void SetGiftTable(GiftIconTable* table) { giftTable_ = table; }

  // The running download of a pack, for status views and tests.
  std::optional<DownloadStatus> DownloadStatusOf(AssetBundleId packId) const;
  const AssetBundleDataRuntime* LoadedPack(AssetBundleId packId) const;

 protected:
  void OnRemoved() override;

 private:
  struct Request;
  struct Download;
  struct PackState;

  void Start(std::string contentName, AssetBundleId packId, LoadedAction onSuccess, FailAction onFail,
             bool isMinimiseOnLoad);
  std::shared_ptr<const AssetBundleData> FindRecord(AssetBundleId packId) const;
  bool IsCached(const AssetBundleData& record, const std::string& localPath) const;
  void OpenAndLoad(const std::shared_ptr<Request>& request);
  void StartDownload(const std::shared_ptr<Request>& request);
  void WatchdogTick(const std::shared_ptr<Download>& download);
  void OnDownloadDone(const std::shared_ptr<Download>& download, const net::HttpResponse& response);
  void CancelDownloads();
  void EndDownload(const std::shared_ptr<Download>& download);
  void FailWaiters(const std::shared_ptr<Download>& download, ErrorCode code);
  void Succeed(const std::shared_ptr<Request>& request, const std::shared_ptr<const PackAsset>& asset);
  void Fail(const std::shared_ptr<Request>& request, ErrorCode code);
  void LoadPackAsync(AssetBundleId packId, std::string packPath, std::function<void()> onComplete, FailAction onFail);
  void LoadOnePath(AssetBundleId packId, const std::string& contentPath, uint64_t generation, LoadedAction onSuccess,
                   FailAction onFail);
  void NextFrame(std::function<void(AssetBundleController&)> step);
  WaitingBox* Box() const;
  const std::string* PackName(AssetBundleId packId) const;

  std::vector<std::shared_ptr<const AssetBundleData>> _database;
  std::map<AssetBundleId, std::shared_ptr<PackState>> _loadedAssetPack;
  std::map<AssetBundleId, std::shared_ptr<Download>> downloads_;
  GiftIconTable* giftTable_ = nullptr;
  // The box the latest request showed; downloads report to it.
  engine::Ref<WaitingBox> box_;
  bool ownsCancel_ = false;
};

// ---- typed layer ----

template <typename Asset>
struct PackCast<std::shared_ptr<const Asset>> {
  static std::optional<std::shared_ptr<const Asset>> From(const std::shared_ptr<const PackAsset>& asset) {
    auto typed = std::dynamic_pointer_cast<const Asset>(asset);
    if (!typed) return std::nullopt;
    return typed;
  }
};

template <>
struct PackCast<Sprite> {
  static std::optional<Sprite> From(const std::shared_ptr<const PackAsset>& asset) {
    auto texture = std::dynamic_pointer_cast<const TextureAsset>(asset);
    if (!texture) return std::nullopt;
    return Sprite::Create(std::move(texture));
  }
};

template <>
struct PackCast<std::shared_ptr<const anim::SkeletonData>> {
  static std::optional<std::shared_ptr<const anim::SkeletonData>> From(const std::shared_ptr<const PackAsset>& asset) {
    auto skeleton = std::dynamic_pointer_cast<const SkeletonAsset>(asset);
    if (!skeleton) return std::nullopt;
    return skeleton->data();
  }
};

namespace detail {
void LogConvertFail(std::string_view contentName);
void LogLoadedObjectError(std::string_view message, std::string_view contentName);
std::string TypeName(const std::type_info& type);
}  // namespace detail

template <typename T>
void AssetBundleController::DownloadOrCache(std::string contentName, AssetBundleId packId,
                                            std::function<void(T)> onSuccess, FailAction onFail,
                                            bool isMinimiseOnLoad) {
  // CantConvertType reaches the caller's own failure action, or a log line.
  FailAction convertFail = onFail ? onFail : [contentName](ErrorCode) { detail::LogConvertFail(contentName); };
  LoadedAction typed = [onSuccess = std::move(onSuccess),
                        convertFail = std::move(convertFail)](const std::shared_ptr<const PackAsset>& asset) {
    std::optional<T> value = PackCast<T>::From(asset);
    if (!value) {
      convertFail(ErrorCode::CantConvertType);
    } else if (onSuccess) {
      onSuccess(std::move(*value));
    }
  };
  Start(std::move(contentName), packId, std::move(typed), std::move(onFail), isMinimiseOnLoad);
}

template <typename T>
std::optional<T> AssetBundleController::GetLoadedObject(AssetBundleId packId, std::string_view contentName) const {
  const AssetBundleData* record = GetAssetDataFromId(packId);
  const AssetBundleData::PackContentData* content = record ? record->FindContent(contentName) : nullptr;
  if (!content || content->contentPath.empty()) {
    detail::LogLoadedObjectError(std::string("Not Found Content in Database| Content: ") + std::string(contentName),
                                 contentName);
    return std::nullopt;
  }
  const AssetBundleDataRuntime* pack = LoadedPack(packId);
  if (!pack) {
    detail::LogLoadedObjectError("Pack Not Loaded| Pack: " + AssetBundleIdName(packId), contentName);
    return std::nullopt;
  }
  auto it = pack->loadedObject.find(content->contentPath);
  if (it == pack->loadedObject.end() || !it->second) return std::nullopt;
  std::optional<T> value = PackCast<T>::From(it->second);
  if (!value) detail::LogLoadedObjectError("Parse Fail| Type: " + detail::TypeName(typeid(T)), contentName);
  return value;
}

}  // namespace shell
