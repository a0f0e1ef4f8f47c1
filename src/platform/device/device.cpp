/*
 * Keeps one device per engine in an engine extension, makes the local one on first use, and
 * implements that local device for desktop runs and tests. Links, quit requests and felt
 * vibrations are recorded in the object, where callers can read them back. With the browser
 * enabled, opening an acceptable link also starts a child process, whose pid stays in a list until
 * a later link or the destructor collects it.
 */
#include "platform/device/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/device/system_language.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/data/text.h"

extern char** environ;

namespace device {
namespace {

struct DeviceSlot {
  explicit DeviceSlot(engine::Engine&) {}
  std::unique_ptr<Device> device;
};


}  // namespace

Device& Device::Of(engine::Engine& engine) {
  DeviceSlot& slot = engine.Extension<DeviceSlot>();
  if (!slot.device) slot.device = std::make_unique<LocalDevice>(engine);
  return *slot.device;
}

Device& Device::Current() { return Of(engine::Engine::Current()); }

void Device::Install(engine::Engine& engine, std::unique_ptr<Device> device) {
  engine.Extension<DeviceSlot>().device = std::move(device);
}

bool IsBrowserUrl(std::string_view url) {
  constexpr size_t kMaxLength = 2048;
  if (url.size() > kMaxLength) return false;
  size_t rest;
  if (engine::StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (engine::StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  // A host must follow; "http:///etc" and "http://" name none.
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there and
  // pass for blanks.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

LocalDevice::LocalDevice(engine::Engine& engine)
    : engine_(engine), systemLanguage_(SystemLanguageFromEnvironment()) {}

LocalDevice::~LocalDevice() { ReapBrowsers(); }

LocalDevice& LocalDevice::InstallOn(engine::Engine& engine) {
  auto device = std::make_unique<LocalDevice>(engine);
  LocalDevice& ref = *device;
  Install(engine, std::move(device));
  return ref;
}

void LocalDevice::SetOnline(bool online) {
  SetReachability(online ? Reachability::kViaLocalAreaNetwork : Reachability::kNotReachable);
}

void LocalDevice::Vibrate(HapticType type) {
  if (!hapticsEnabled_) return;
  vibrations_.push_back(type);
}

bool LocalDevice::isFocused() const { return focused_ && !engine_.paused(); }

void LocalDevice::Quit() {
  ++quitRequests_;
  if (quitRequests_ == 1) engine_.Quit();
}

void LocalDevice::OpenUrl(std::string_view url) {
  openedUrls_.emplace_back(url);
  if (!browserEnabled_) return;
  ReapBrowsers();
  if (!IsBrowserUrl(url)) {
    // The link itself stays out of the log: it may carry ids.
    engine::Log::Warning("OpenUrl: only http and https links are opened");
    return;
  }
  std::string program = "xdg-open";
  std::string argument(url);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // Searches PATH for the program and returns the error number itself, so the message is built
  // from `failed` and not from errno.
  const int failed = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (failed != 0) {
    engine::Log::Warning(engine::Log::Line("OpenUrl: cannot start xdg-open: ", std::strerror(failed)));
    return;
  }
  browsers_.push_back(pid);
}

void LocalDevice::ReapBrowsers() {
  // xdg-open hands the link over and exits; collect it so no zombie stays.
  std::erase_if(browsers_, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // waitpid gives 0 while the child still runs, which keeps the pid for the next pass. ECHILD
    // means there is no such child to collect, so the pid is dropped too.
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

}  // namespace device
