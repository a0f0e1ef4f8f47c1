#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/picture.h"
#include "shell/startup/country_code.h"

namespace shell {

// A picture to show: one decoded from the web or the picture cache, or a
// built-in one named by its sprite. Empty: neither.
struct Texture {
  std::shared_ptr<const ui::Picture> picture;
  std::string builtIn;

  bool empty() const { return !picture && builtIn.empty(); }
  bool operator==(const Texture& other) const { return picture == other.picture && builtIn == other.builtIn; }
};

// Small device-level services many features share: the highest level, the
// device's API level, quitting, the player's country, and the picture loader
// with its file cache (avatars and flags for leaderboards, duels and the
// player's own label). State belongs to the running engine. Main thread only.
class Context {
 public:
  Context() = delete;

  // The highest level number with a level file.
  static constexpr int MAX_LEVEL = 4400;
  // Built-in avatars are named "avatar" and "avatar_0" to "avatar_<n-1>".
  static constexpr int kBuiltInAvatarCount = 12;
  // The longest picture accepted from the web.
  static constexpr uint64_t kMaxPictureBytes = 4ull << 20;

  // The Android API level; 0 on a device that is not Android (this build).
  static int GetSDKLevel();
  static void ExitGame();

  // The player's country from the stored "country_code" (read until a code
  // is found, then held for the run); NONE while none is stored.
  static CountryCode countryCode();

  // Where a picture address is loaded from, and its cache file.
  struct CachedAddress {
    // "file://..." of the cache file when it is there, else the address.
    std::string address;
    // Empty when the device has no data folder (nothing is cached then).
    std::filesystem::path fileUrl;
  };
  // The cache file of an address is named by the SHA-256 of the whole
  // address, so two addresses never share a file. While the device is
  // online a cached file is deleted when forced or when it was written more
  // than the remote "download_cached_time" minutes (2880) ago; offline it is
  // kept however old.
  static CachedAddress getCachedWWW(std::string_view url, bool forceDownload);

  // Delivers at most one picture, later or at once, never an error:
  //  - an empty address: the default avatar;
  //  - with isLoadAvatar, an address holding "Perchline/avatar": the
  //    built-in avatar its file stem names, when it is one of the built-in
  //    avatars (otherwise an empty texture); the stem never becomes a path;
  //  - otherwise the cache file or the web, for https addresses only (http
  //    only to this machine, for local servers): the bytes are written to
  //    the cache (renewing the file) and the decoded picture delivered. An
  //    address ending in ".gif" gives the built-in "avatar" and caches
  //    nothing. A failed download or decode delivers nothing.
  static void DownloadOrCache(std::string url, bool isLoadAvatar, std::function<void(Texture)> onPicture);

  // Whether an address may be fetched from the web: https, or http to this
  // machine only (the local servers of tests and tools).
  static bool IsAllowedWebUrl(std::string_view url);
  // The folder of the picture cache ("<data folder>/PictureCache"), empty
  // without a data folder.
  static std::filesystem::path CacheFolder();
};

}  // namespace shell
