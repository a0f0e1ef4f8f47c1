/*
 * Exercises the device an engine hands out: replacing it, the settings of the local one, quitting,
 * and opening links. Nearly every test builds its own HeadlessApp and installs a fresh LocalDevice
 * on it, then sets a knob and reads the result back through the same object, so settings do not
 * leak between tests. The link test also reaches outside the process: it puts a script on PATH and
 * steps frames until that script has left its output file.
 */
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/support/pump.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/headless_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace device {
namespace {

namespace fs = std::filesystem;

// A device a test puts in place of the local one.
class FixedDevice final : public Device {
 public:
  // Differs from the kViaLocalAreaNetwork a LocalDevice starts with, so reading this value back
  // proves the replacement answered.
  Reachability reachability() const override { return Reachability::kViaCarrierDataNetwork; }
  void SetHapticsEnabled(bool) override {}
  bool hapticsEnabled() const override { return false; }
  void Vibrate(HapticType) override {}
  void SetScreenNeverSleeps(bool) override {}
  bool screenNeverSleeps() const override { return false; }
  void Quit() override {}
  std::string systemLanguage() const override { return "Thai"; }
  std::filesystem::path persistentDataPath() const override { return "/fixed"; }
  void OpenUrl(std::string_view) override {}
  bool isFocused() const override { return true; }
};

class QuitCounter : public engine::Component {
 public:
  // Borrowed from the test and dereferenced without a check in OnAppQuit, so it has to be set
  // before the app quits; the test does so in the AddComponentWith callback.
  int* quits = nullptr;

 protected:
  void OnAppQuit() override { ++*quits; }
};

TEST(Device, OneDevicePerEngineThatTestsCanReplace) {
  engine::HeadlessApp app;
  Device& first = Device::Of(app.engine());
  EXPECT_EQ(&first, &Device::Of(app.engine()));
  EXPECT_EQ(&first, &Device::Current());
  // The pointer form of dynamic_cast gives null on a mismatch, so this shows that an engine nobody
  // configured gets a LocalDevice.
  EXPECT_NE(dynamic_cast<LocalDevice*>(&first), nullptr);

  // From here on `first` names the device that was replaced, so the test no longer touches it and
  // asks Device::Of again each time.
  Device::Install(app.engine(), std::make_unique<FixedDevice>());
  EXPECT_EQ(Device::Of(app.engine()).systemLanguage(), "Thai");
  EXPECT_EQ(Device::Of(app.engine()).reachability(), Reachability::kViaCarrierDataNetwork);

  // InstallOn replaces the FixedDevice too, and returns the installed object itself, which is why
  // comparing addresses works.
  LocalDevice& local = LocalDevice::InstallOn(app.engine());
  EXPECT_EQ(&Device::Of(app.engine()), &local);
}

TEST(Device, LocalDeviceIsOnlineUntilToldOtherwise) {
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  EXPECT_EQ(device.reachability(), Reachability::kViaLocalAreaNetwork);
  struct Case {
    Reachability reachability;
    bool online;
  };
  for (const Case& c : {Case{Reachability::kNotReachable, false}, Case{Reachability::kViaCarrierDataNetwork, true},
                        Case{Reachability::kViaLocalAreaNetwork, true}}) {
    device.SetReachability(c.reachability);
    EXPECT_EQ(device.reachability(), c.reachability);
    EXPECT_EQ(device.isOnline(), c.online);
  }
  // The loop left the device on the local network, so both calls have to change something: off
  // becomes kNotReachable and on becomes kViaLocalAreaNetwork.
  device.SetOnline(false);
  EXPECT_EQ(device.reachability(), Reachability::kNotReachable);
  device.SetOnline(true);
  EXPECT_EQ(device.reachability(), Reachability::kViaLocalAreaNetwork);
}

TEST(Device, VibrationsAreFeltOnlyWhileHapticsAreOn) {
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  EXPECT_TRUE(device.hapticsEnabled());
  device.Vibrate(HapticType::kSelection);
  device.SetHapticsEnabled(false);
  // Dropped for good, not held back: switching haptics on again does not bring kSuccess into the
  // recorded list.
  device.Vibrate(HapticType::kSuccess);
  device.SetHapticsEnabled(true);
  device.Vibrate(HapticType::kLightImpact);
  EXPECT_EQ(device.vibrations(), (std::vector<HapticType>{HapticType::kSelection, HapticType::kLightImpact}));
}

TEST(Device, ScreenSleepAndDataPathAreSettings) {
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  EXPECT_FALSE(device.screenNeverSleeps());
  device.SetScreenNeverSleeps(true);
  EXPECT_TRUE(device.screenNeverSleeps());
  EXPECT_TRUE(device.persistentDataPath().empty());
  device.SetPersistentDataPath("/data/perchline");
  EXPECT_EQ(device.persistentDataPath(), fs::path("/data/perchline"));
}

// Focus depends on two things, the engine's pause and the device's own knob, and either one is
// enough to take it away.
TEST(Device, FocusIsAKnobAndGoesWithThePause) {
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  EXPECT_TRUE(device.isFocused());
  // The window pauses the engine when it loses the focus.
  app.engine().SetPaused(true);
  EXPECT_FALSE(device.isFocused());
  app.engine().SetPaused(false);
  EXPECT_TRUE(device.isFocused());
  // The engine is running again at this point, so the lost focus can come only from the knob.
  device.SetFocused(false);
  EXPECT_FALSE(device.isFocused());
}

TEST(Device, QuitAsksTheEngineOnce) {
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  int quits = 0;
  app.engine().CreateObject("Root")->AddComponentWith<QuitCounter>([&](QuitCounter& c) { c.quits = &quits; });
  app.Step();
  device.Quit();
  // No frame runs between the two calls and the checks, so OnAppQuit has to run inside the first
  // Quit. The second is still counted as a request, giving 2 requests but 1 callback.
  device.Quit();
  EXPECT_TRUE(app.engine().quitRequested());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(device.quitRequests(), 2);
}

TEST(Device, BrowserLinksMustBeHttpOrHttpsWithAHostAndNoBlanks) {
  struct Case {
    std::string url;
    bool accepted;
  };
  for (const Case& c : {
           Case{"https://store.example/app?id=perchline", true},
           Case{"HTTP://example.com", true},
           Case{"http://127.0.0.1:8080/x", true},
           Case{"https://example.com/?q=$(touch%20x);y", true},  // no shell ever reads it
           Case{"file:///etc/passwd", false},
           Case{"javascript:alert(1)", false},
           Case{"market://details?id=x", false},
           Case{"https://", false},
           Case{"http:///etc/passwd", false},
           Case{"https://example.com/a b", false},
           Case{"https://example.com/\n--help", false},
           Case{"-https://example.com", false},
           Case{"https://example.com/" + std::string(2100, 'a'), false},
           Case{"", false},
       }) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsBrowserUrl(c.url), c.accepted);
  }
}

// A stand-in xdg-open on PATH that writes what it was given.
class FakeBrowser {
 public:
  FakeBrowser() {
    const fs::path script = folder_.path() / "xdg-open";
    // The script writes its argument count and first argument to seen.tmp and then renames it, so
    // once "seen" exists it is complete. The temporary stream closes at the end of this statement;
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (folder_.path() / "seen.tmp").string()
                          << "\"\nmv \"" << (folder_.path() / "seen.tmp").string() << "\" \""
                          << (folder_.path() / "seen").string() << "\"\n";
    // Without the execute bit a PATH search would pass over the script.
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    oldPath_ = path ? path : "";
    // In front of the old entries, so the script is found before an installed xdg-open.
    setenv("PATH", (folder_.path().string() + ":" + oldPath_).c_str(), 1);
  }
  // Runs before folder_ is destroyed, so PATH never names a deleted folder.
  ~FakeBrowser() { setenv("PATH", oldPath_.c_str(), 1); }

  fs::path seen() const { return folder_.path() / "seen"; }
  // Gives empty text when the script has not run, as a stream that failed to open inserts nothing.
  std::string Read() const {
    std::ifstream in(seen());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  test_support::TempFolder folder_{"browser"};
  std::string oldPath_;
};

TEST(Device, LinksAreRecordedAndOnlyWebLinksReachTheBrowserAsOneArgument) {
  engine::HeadlessApp app;
  LocalDevice& device = LocalDevice::InstallOn(app.engine());
  FakeBrowser browser;
  test_support::LogCapture lines;

  // Headless: recorded, never launched.
  device.OpenUrl("https://store.example/app");
  EXPECT_FALSE(fs::exists(browser.seen()));

  device.SetBrowserEnabled(true);
  device.OpenUrl("file:///etc/passwd");
  // The refusal is logged once, and the warning does not repeat the refused path.
  EXPECT_EQ(lines.Count("only http and https", engine::Log::Level::kWarning), 1);
  EXPECT_FALSE(lines.Has("/etc/passwd"));

  const std::string link = "https://example.com/?q=$(touch pwned);x&y=1";
  device.OpenUrl(link);  // has a blank: refused
  const std::string safe = "https://example.com/?q=$(touch%20pwned);x&y=1";
  device.OpenUrl(safe);
  // The script runs in another process, so its file can appear some frames after OpenUrl returns.
  ASSERT_TRUE(testing::PumpUntil(app, [&] { return fs::exists(browser.seen()); }));
  // The leading 1 is the argument count: the link arrived whole, not split at ; or &.
  EXPECT_EQ(browser.Read(), "1\n" + safe + "\n");
  // A shell expanding the refused link's $(touch pwned) would have left this file in the working
  // directory.
  EXPECT_FALSE(fs::exists("pwned"));
  // Every request is recorded in call order, including the refused ones and the one made while the
  // browser was disabled.
  EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{"https://store.example/app", "file:///etc/passwd", link, safe}));
}

}  // namespace
}  // namespace device
