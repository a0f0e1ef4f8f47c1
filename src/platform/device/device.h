#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace engine {
class Engine;
}

namespace device {

// How the device reaches the network, as the platform reports it.
enum class Reachability { kNotReachable, kViaCarrierDataNetwork, kViaLocalAreaNetwork };

// The kinds of haptic feedback the game asks for.
enum class HapticType { kSelection, kSuccess, kWarning, kFailure, kLightImpact, kMediumImpact, kHeavyImpact };

// The device the game runs on: network reachability, haptics, screen sleep,
// quitting, the system language, the persistent data folder and opening links.
//
// Access: each engine has one device, `Device::Of(engine)` (or `Current()`
// for the engine of the process). The local device is made on first use; the
// app, the window and tests put another in its place with `Install`. Look the
// device up where it is used and do not keep the reference: an Install
// destroys the one it replaces. The device is destroyed with its engine.
//
// Main thread only, except `reachability()` and `isOnline()`, which any
// thread may read.
class Device {
 public:
  virtual ~Device() = default;

  virtual Reachability reachability() const = 0;
  bool isOnline() const { return reachability() != Reachability::kNotReachable; }

  // Haptics: while switched off, requested vibrations are not felt.
  virtual void SetHapticsEnabled(bool enabled) = 0;
  virtual bool hapticsEnabled() const = 0;
  virtual void Vibrate(HapticType type) = 0;

  // Keeps the screen on while the game runs (true) or lets it dim as usual.
  virtual void SetScreenNeverSleeps(bool neverSleeps) = 0;
  virtual bool screenNeverSleeps() const = 0;

  // Ends the application: the engine sends OnAppQuit and stops its loop.
  virtual void Quit() = 0;

  // The language of the system by its English name ("English", "Vietnamese",
  // ...), or "Unknown" (see system_language.h).
  virtual std::string systemLanguage() const = 0;

  // Folder of the player's files; empty until the app sets one, and then
  // services keep their files in memory only.
  virtual std::filesystem::path persistentDataPath() const = 0;

  // Opens a link in the system's browser or store.
  virtual void OpenUrl(std::string_view url) = 0;

  // The game's window is in front and takes the input. A link that opens
  // another app takes the focus away from it.
  virtual bool isFocused() const = 0;

  static Device& Of(engine::Engine& engine);
  static Device& Current();
  static void Install(engine::Engine& engine, std::unique_ptr<Device> device);
};

// The device of a desktop run and of tests. Its settings stand in for what a
// phone would report, and it records what the game asked of it.
class LocalDevice final : public Device {
 public:
  explicit LocalDevice(engine::Engine& engine);
  ~LocalDevice() override;

  // Installs a fresh local device on the engine and returns it.
  static LocalDevice& InstallOn(engine::Engine& engine);

  Reachability reachability() const override { return reachability_.load(std::memory_order_acquire); }
  void SetReachability(Reachability reachability) { reachability_.store(reachability, std::memory_order_release); }
  // Online means reachable over the local network.
  void SetOnline(bool online);

  void SetHapticsEnabled(bool enabled) override { hapticsEnabled_ = enabled; }
  bool hapticsEnabled() const override { return hapticsEnabled_; }
  void Vibrate(HapticType type) override;
  // Vibrations felt so far (those requested while haptics were on).
  const std::vector<HapticType>& vibrations() const { return vibrations_; }

  void SetScreenNeverSleeps(bool neverSleeps) override { screenNeverSleeps_ = neverSleeps; }
  bool screenNeverSleeps() const override { return screenNeverSleeps_; }

  // The first request quits the engine; later ones are only counted.
  void Quit() override;
  int quitRequests() const { return quitRequests_; }

  // Read from LC_ALL, LC_MESSAGES or LANG when the device is made.
  std::string systemLanguage() const override { return systemLanguage_; }
  void SetSystemLanguage(std::string language) { systemLanguage_ = std::move(language); }

  std::filesystem::path persistentDataPath() const override { return dataPath_; }
  void SetPersistentDataPath(std::filesystem::path path) { dataPath_ = std::move(path); }

  // Every link asked for is recorded. Only when the browser is enabled (the
  // window build) is an http or https link handed to xdg-open, as one
  // argument and without a shell; any other link is refused with a warning.
  void OpenUrl(std::string_view url) override;
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  void SetBrowserEnabled(bool enabled) { browserEnabled_ = enabled; }

  // Focused unless set otherwise (headless) or while the engine is paused
  // (the window pauses it when it loses the focus).
  bool isFocused() const override;
  void SetFocused(bool focused) { focused_ = focused; }

 private:
  void ReapBrowsers();

  engine::Engine& engine_;
  std::atomic<Reachability> reachability_{Reachability::kViaLocalAreaNetwork};
  bool hapticsEnabled_ = true;
  std::vector<HapticType> vibrations_;
  bool screenNeverSleeps_ = false;
  int quitRequests_ = 0;
  std::string systemLanguage_;
  std::filesystem::path dataPath_;
  std::vector<std::string> openedUrls_;
  bool browserEnabled_ = false;
  bool focused_ = true;
  std::vector<pid_t> browsers_;  // launched, not yet reaped
};

// Whether a link may be handed to the browser: an http or https address with
// a host, no blanks or control characters, at most 2048 characters.
bool IsBrowserUrl(std::string_view url);

}  // namespace device
