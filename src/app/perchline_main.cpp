// The game: `perchline` opens the window; `--headless --seconds N` runs the
// same start-up without a window and prints the scene it ends in;
// `--screenshot FILE --seconds N` renders the frame after N seconds of game
// time to a PNG, with no display.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include "app/app_setup.h"
#include "app/dev_scene.h"
#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_manager.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/window.h"
#include "shell/startup/application_start.h"

namespace {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "perchline";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "perchline";
  }
  return std::filesystem::current_path() / "perchline-data";
}

// The device of this run: its data folder, and offline when asked; then the
// start hook, before the first scene.
void StartUp(engine::Engine& engine, const std::filesystem::path& data, bool offline, bool browser) {
  device::LocalDevice& device = device::LocalDevice::InstallOn(engine);
  device.SetPersistentDataPath(data);
  device.SetOnline(!offline);
  device.SetBrowserEnabled(browser);
  shell::ApplicationStart::OnStartBeforeSceneLoad();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Perchline: sort the birds onto their branches."};
  bool headless = false;
  double seconds = 0;
  std::string dataDir;
  std::string resourcesDir;
  std::string scene;
  bool offline = false;
  cli.add_flag("--headless", headless, "Run without a window (needs --seconds)");
  cli.add_option("--seconds", seconds, "Seconds of game time to run headless")->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", dataDir, "Folder of the player's saved data");
  cli.add_option("--resources", resourcesDir, "Folder of the built-in resources")->check(CLI::ExistingDirectory);
  cli.add_option("--scene", scene, "First scene to load");
  cli.add_flag("--offline", offline, "Run as a device without network");
  std::string screenshot;
  cli.add_option("--screenshot", screenshot, "Render the frame after --seconds of game time to this PNG file");
  CLI11_PARSE(cli, argc, argv);

  const std::filesystem::path data = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) {
    engine::Log::Error(engine::Log::Line("Cannot create the data folder ", data.string(), ": ", ec.message()));
    return 1;
  }

  // Headless and screenshot runs boot the same way; a screenshot keeps its
  // preferences in memory and has no data folder, so it never touches saved data.
  auto runHeadless = [&](bool saved, const std::function<int(engine::HeadlessApp&)>& finish) {
    engine::HeadlessOptions options;
    if (saved) options.prefs = engine::Prefs::OpenFile(data);
    options.resourcesDir = resourcesDir;
    engine::HeadlessApp app(std::move(options));
    app::RegisterAll(app.engine());
    app::RegisterDevScene(app.engine());
    const std::string first = scene.empty() ? app::FirstScene(app.engine()) : scene;
    if (!app.engine().scenes().Has(first)) {
      engine::Log::Error(engine::Log::Line("Unknown scene \"", first, "\""));
      return 2;
    }
    StartUp(app.engine(), saved ? data : std::filesystem::path(), offline, false);
    app.Boot(first);
    app.Advance(seconds);
    return finish(app);
  };

  if (headless) {
    return runHeadless(true, [](engine::HeadlessApp& app) {
      app.engine().prefs().Save();
      std::cout << app.DescribeScene();
      return 0;
    });
  }
  if (!screenshot.empty()) {
    return runHeadless(false, [&](engine::HeadlessApp& app) {
      std::string error;
      if (!sdl::RenderScreenshot(app.engine(), screenshot, &error)) {
        engine::Log::Error(error);
        return 1;
      }
      engine::Log::Info(engine::Log::Line("Wrote ", screenshot));
      return 0;
    });
  }

  engine::Log::SetFile((data / "perchline.log").string());
  engine::EngineConfig config;
  config.prefs = engine::Prefs::OpenFile(data);
  config.resourcesDir = resourcesDir;
  engine::Engine game(std::move(config));
  app::RegisterAll(game);
  app::RegisterDevScene(game);
  const std::string first = scene.empty() ? app::FirstScene(game) : scene;
  StartUp(game, data, offline, true);
  if (!game.scenes().LoadScene(first)) return 2;
  game.ApplyStructuralChanges();
  sdl::WindowOptions window;
  window.dataDir = data;
  window.seconds = seconds;
  const int code = sdl::RunWindow(game, window);
  game.prefs().Save();
  return code;
}
