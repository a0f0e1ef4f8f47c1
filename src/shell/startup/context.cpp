/*
 * Fetches pictures through a disk cache and answers small questions about the running app, such as
 * its country code. A picture address is first tried as a built-in avatar, then must pass the web
 * address check, and is then mapped to a cache file. The HTTP client reads that file or the web,
 * and bytes that decode go to the cache and to the callback. The country code is remembered on the
 * current engine.
 */
#include "shell/startup/context.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/net/http_client.h"
#include "platform/net/url.h"
#include "platform/ui/picture_codec.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/content_packs/md5_utilities.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/profile/use_profile.h"

namespace shell {
namespace {

using engine::Log;

struct ContextState {
  explicit ContextState(engine::Engine&) {}
  // NONE also means "not resolved yet", which makes countryCode() look at the prefs again.
  CountryCode countryCode = CountryCode::NONE;
};

engine::Engine& World() { return engine::Engine::Current(); }

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative char values other
  // than EOF.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The host of an address, without user part and port.
std::string HostOf(std::string_view url) {
  const size_t start = url.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = url.substr(start + 3);
  // The path, query and fragment go first, so an '@' or ':' inside them cannot be taken for the
  // end of a user part or the start of a port.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // A bracketed IPv6 host has colons of its own, so it is cut at the bracket: "[::1]:8080" gives
  // "[::1]". Without a closing bracket npos + 1 wraps to 0 and the host comes out empty, which
  // IsAllowedWebUrl refuses.
  if (!rest.empty() && rest.front() == '[') return LowerCase(rest.substr(0, rest.find(']') + 1));
  return LowerCase(rest.substr(0, rest.find(':')));
}

bool IsBuiltInAvatar(std::string_view name) {
  if (name == "avatar") return true;
  constexpr std::string_view kPrefix = "avatar_";
  if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view digits = name.substr(kPrefix.size());
  // At most two digits, all ASCII, keeps std::stoi below from throwing.
  if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // One spelling per avatar: "avatar_07" is refused, while "avatar_0" passes this test.
  if (digits.size() == 2 && digits[0] == '0') return false;
  return std::stoi(std::string(digits)) < Context::kBuiltInAvatarCount;
}

}  // namespace

int Context::GetSDKLevel() { return 0; }

void Context::ExitGame() { device::Device::Of(World()).Quit(); }

CountryCode Context::countryCode() {
  ContextState& state = World().Extension<ContextState>();
  if (state.countryCode != CountryCode::NONE) return state.countryCode;
  const std::string stored = UseProfile::Current().prefs().GetString(StringHelper::COUNTRY_CODE);
  if (stored.empty()) return state.countryCode;
  // Text that does not parse leaves NONE, so the next call tries again. Once a code parses, later
  // changes to the stored text are not seen by this engine.
  if (std::optional<CountryCode> parsed = ParseCountryCode(stored)) state.countryCode = *parsed;
  return state.countryCode;
}

bool Context::IsAllowedWebUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  const std::string scheme = net::UrlScheme(url);
  const std::string host = HostOf(url);
  if (host.empty()) return false;
  if (scheme == "https") return true;
  // Plain http only to this machine: the local servers of tests and tools.
  return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

std::filesystem::path Context::CacheFolder() {
  const std::filesystem::path data = device::Device::Of(World()).persistentDataPath();
  return data.empty() ? std::filesystem::path() : data / "PictureCache";
}

// Returns the web address unless a cache file is there to read. fileUrl is set even when the file
// does not exist yet, because the download is saved there; it stays empty when there is no data
// folder.
Context::CachedAddress Context::getCachedWWW(std::string_view url, bool forceDownload) {
  CachedAddress out{std::string(url), {}};
  const std::filesystem::path folder = CacheFolder();
  if (folder.empty()) return out;
  out.fileUrl = folder / MD5Utilities::CalculateSHA256(url);
  std::error_code ec;
  // Offline, an existing file is kept whatever its age and even with forceDownload, since nothing
  // could replace it.
  if (std::filesystem::is_regular_file(out.fileUrl, ec) && device::Device::Of(World()).isOnline()) {
    const int minutes = RemoteConfigController::GetIntConfig(FirebaseConfig::DOWNLOAD_CACHED_TIME, 2880);
    const auto written = std::filesystem::last_write_time(out.fileUrl, ec);
    // With the default of 2880 minutes, a file last written over 48 hours ago is stale. An
    // unreadable write time counts as not stale.
    const bool stale = !ec && std::filesystem::file_time_type::clock::now() - written > std::chrono::minutes(minutes);
    if (forceDownload || stale) std::filesystem::remove(out.fileUrl, ec);
  }
  // Checked again because the file may just have been removed; the address then stays on the web.
  if (std::filesystem::is_regular_file(out.fileUrl, ec)) out.address = net::FileUrlFromPath(out.fileUrl);
  return out;
}

// The callback gets a built-in name, a decoded picture or an empty Texture. It is not called for a
// refused address, a failed request or bytes that do not decode.
void Context::DownloadOrCache(std::string url, bool isLoadAvatar, std::function<void(Texture)> onPicture) {
  if (!onPicture) onPicture = [](Texture) {};
  if (url.empty()) {
    onPicture(Texture{nullptr, "avatar"});
    return;
  }
  if (isLoadAvatar && url.find(Config::Link_Avatar_Save) != std::string::npos) {
    std::string_view stem = url;
    if (const size_t slash = stem.rfind('/'); slash != std::string_view::npos) stem = stem.substr(slash + 1);
    // An address ending in "/avatar_3.png" leaves "avatar_3". An empty stem falls through to the
    // normal download.
    stem = stem.substr(0, stem.find('.'));
    if (!stem.empty()) {
      // The address comes from other players: it may only pick one of the
      // built-in avatars, never any other resource.
      onPicture(IsBuiltInAvatar(stem) ? Texture{nullptr, std::string(stem)} : Texture{});
      return;
    }
  }
  if (!IsAllowedWebUrl(url)) {
    Log::Warning("A picture address that is not https was refused");
    return;
  }
  const CachedAddress cached = getCachedWWW(url, false);
  // getCachedWWW changes the address only when it found a file, so a difference means a local
  // read.
  const bool fromCache = cached.address != url;
  net::HttpOptions options;
  options.allowLocalFiles = fromCache;  // only the cache file named above
  options.maxBodyBytes = kMaxPictureBytes;
  options.connectTimeoutSeconds = 10;
  options.timeoutSeconds = 30;
  const bool isGif = EndsWith(LowerCase(url), ".gif");
  net::HttpClient::Of(World()).Get(
      cached.address,
      [file = cached.fileUrl, isGif, onPicture = std::move(onPicture)](const net::HttpResponse& response) {
        if (response.result != net::HttpResult::kSuccess) return;
        // GIFs are neither decoded nor cached; the default avatar stands for them.
        if (isGif) {
          onPicture(Texture{nullptr, "avatar"});
          return;
        }
        // Only bytes that decode are kept: an error page must not stand in
        // the cache for days in place of the picture.
        std::shared_ptr<const ui::Picture> picture = ui::DecodePicture(response.body);
        if (!picture || !picture->valid()) return;
        if (!file.empty()) {
          std::error_code ec;
          // A failure here needs no check of its own: the write then fails and is logged, and the
          // picture is still delivered.
          std::filesystem::create_directories(file.parent_path(), ec);
          std::string error;
          if (!engine::WriteFileAtomically(file, response.body, &error)) {
            Log::Warning(Log::Line("A picture could not be cached: ", error));
          }
        }
        onPicture(Texture{std::move(picture), {}});
      },
      options);
}

}  // namespace shell
