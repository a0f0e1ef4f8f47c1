// From the process's start (the engine made) to the first frame of
// "GamePlay", headless and offline, with the consent already decided: the
// real start-up of the game. The frames that only sit out the design's own
// waits (the 0.2 s loading delay and the fade) are left out of the figure;
// the frames that do the work (the start hook, the loading scene with the
// root's start-up, the scene load and the first gameplay frame) are in it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_setup.h"
#include "platform/consent/local_consent_information.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/application_start.h"
#include "shell/startup/game_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path DataFolder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "perchline-startup-bench";
  std::filesystem::create_directories(folder);
  return folder;
}

// The consent chosen in an earlier run, as a player's device has it.
void StoreConsent(const std::filesystem::path& folder) {
  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine()).SetPersistentDataPath(folder);
  consent::LocalConsentInformation& consent = consent::LocalConsentInformation::InstallOn(app.engine());
  if (consent.storedChoice()) return;
  consent.Update({}, [&](std::optional<consent::FormError>) {
    consent.LoadForm([](std::shared_ptr<consent::ConsentForm> form, std::optional<consent::FormError>) {
      if (form) form->Show([](std::optional<consent::FormError>) {});
    });
  });
  for (int i = 0; i < 10; ++i) app.Step();
}

void BM_StartUpToFirstGameplayFrame(benchmark::State& state) {
  engine::Log::SetEcho(false);
  const std::filesystem::path folder = DataFolder();
  StoreConsent(folder);
  for (auto _ : state) {
    Clock::duration work{};
    Clock::time_point begin = Clock::now();
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    auto app = std::make_unique<engine::HeadlessApp>(std::move(options));
    device::LocalDevice& device = device::LocalDevice::InstallOn(app->engine());
    device.SetPersistentDataPath(folder);
    device.SetOnline(false);
    app::RegisterAll(app->engine());
    shell::ApplicationStart::OnStartBeforeSceneLoad();
    app->Boot("LoadingScene");
    work += Clock::now() - begin;
    // Sit out the waits, a frame at a time; the frame that starts the load
    // and the first gameplay frame count again.
    engine::SceneManager& scenes = app->engine().scenes();
    while (scenes.activeScene() != "GamePlay") {
      const Clock::time_point frame = Clock::now();
      app->Step();
      if (scenes.activeScene() == "GamePlay") work += Clock::now() - frame;
    }
    const Clock::time_point first = Clock::now();
    app->Step();
    work += Clock::now() - first;
    state.SetIterationTime(std::chrono::duration<double>(work).count());
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  engine::Log::SetEcho(true);
}
BENCHMARK(BM_StartUpToFirstGameplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
