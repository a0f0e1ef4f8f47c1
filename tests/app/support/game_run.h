#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/app_setup.h"
#include "app/headless_run.h"
#include "economy/offers/sale_pack_database.h"
#include "platform/ads/local_mediation.h"
#include "platform/cloud/http_cloud_client.h"
#include "platform/cloud/local_cloud_client.h"
#include "platform/consent/local_consent_information.h"
#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/remote/local_remote_platform.h"
#include "shell/startup/application_start.h"
#include "shell/startup/game_controller.h"

namespace app::testing {

// One run of the real game, headless, as a player's device: a data folder
// that later runs of the same test reuse (a second start), the local stand-in
// of every service, and the unbiased clock at a moment the test picks.
class GameRun {
 public:
  explicit GameRun(const std::filesystem::path& folder, std::unique_ptr<engine::Prefs> prefs = nullptr)
      : app_(Options(std::move(prefs))) {
    device = &device::LocalDevice::InstallOn(app_.engine());
    device->SetPersistentDataPath(folder);
    remote = &remote::LocalRemotePlatform::InstallOn(app_.engine());
    consent = &consent::LocalConsentInformation::InstallOn(app_.engine());
    cloud = &cloud::LocalCloudClient::InstallOn(app_.engine());
    ads = &ads::LocalMediation::InstallOn(app_.engine());
    RegisterAll(app_.engine());
    // The timed sale offers would pop their boxes over whatever a test
    // plays; they stay off unless the test asks for them.
    economy::SalePackDatabase::Install(app_.engine(), {});
  }

  // The shipped sale offers, as a player meets them (before Start).
  void UseShippedSaleOffers() {
    economy::SalePackDatabase::Install(app_.engine(), economy::SalePackDatabase::Load(app_.engine().resources()));
  }

  static engine::HeadlessOptions Options(std::unique_ptr<engine::Prefs> prefs) {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    options.prefs = std::move(prefs);
    return options;
  }

  // Plays on the backend server at `url` instead of the embedded backend
  // (`cloud` is then null), as `perchline --server` does.
  void UseServer(const std::string& url) {
    cloud = nullptr;
    // As `perchline --server URL` does: the backend and the duel rooms.
    if (!app::UseBackendServer(app_.engine(), url)) ADD_FAILURE() << "not a server address: " << url;
  }

  // The start hook, then the first scene.
  void Start() {
    shell::ApplicationStart::OnStartBeforeSceneLoad();
    app_.Boot("LoadingScene");
  }

  // One frame, once the service threads have handed back all the work they
  // had under way: a reply then never depends on how fast this machine runs
  // them, only on the game time the services ask for. A thread still busy
  // after the timeout fails the test.
  void Frame() {
    const auto deadline = std::chrono::steady_clock::now() + device::testing::kWorkerTimeout;
    if (!app_.engine().scheduler().AwaitIdle(deadline)) ADD_FAILURE() << "a service thread is still busy";
    app_.Step();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Frames until `done` holds, at most `seconds` of game time; true when it held.
  template <typename Pred>
  [[nodiscard]] bool FramesUntil(Pred done, double seconds) {
    const int limit = static_cast<int>(seconds * engine::HeadlessApp::kStepsPerSecond);
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Frames for `seconds` of game time.
  void Advance(double seconds) {
    Frames(static_cast<int>(std::ceil(seconds * engine::HeadlessApp::kStepsPerSecond - 1e-9)));
  }

  double now() const { return const_cast<GameRun*>(this)->app_.engine().time().unscaledTime(); }
  const std::string& scene() const { return app_.activeScene(); }
  shell::GameController* root() const { return shell::GameController::Instance(); }
  engine::Engine& engine() { return app_.engine(); }
  engine::HeadlessApp& app() { return app_; }

  device::LocalDevice* device = nullptr;
  remote::LocalRemotePlatform* remote = nullptr;
  consent::LocalConsentInformation* consent = nullptr;
  cloud::LocalCloudClient* cloud = nullptr;
  ads::LocalMediation* ads = nullptr;

 private:
  engine::HeadlessApp app_;
};

}  // namespace app::testing
