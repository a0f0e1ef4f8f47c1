// The game: `perchline` opens the window; `--headless --seconds N` runs the
// same start-up without a window and prints the scene it ends in;
// `--screenshot FILE --seconds N` renders the frame after N seconds of game
// time to a PNG, with no display. `--server http://127.0.0.1:N` plays on a
// perchline-server instead of the embedded backend.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/app_setup.h"
#include "app/dev_scene.h"
#include "app/headless_run.h"
#include "app/preview_scenes.h"
#include "app/service_popups.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/sdl/window.h"

namespace {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "perchline";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "perchline";
  }
  return std::filesystem::current_path() / "perchline-data";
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
  std::string server;
  cli.add_option("--server", server,
                 "Play on this backend server (http://127.0.0.1:PORT, a perchline-server) instead of the embedded one");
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

  app::HeadlessRun run;
  run.seconds = seconds;
  run.resourcesDir = resourcesDir;
  run.scene = scene;
  run.offline = offline;
  run.server = server;
  run.registerExtra = [](engine::Engine& engine) {
    app::RegisterDevScene(engine);
    app::RegisterPreviewScenes(engine);
  };
  if (headless) {
    run.dataDir = data;
    return app::RunHeadless(run, [](engine::HeadlessApp& app) {
      app.engine().prefs().Save();
      std::cout << app.DescribeScene();
      return 0;
    });
  }
  if (!screenshot.empty()) {
    // Without --data-dir a screenshot keeps its preferences in memory, so it
    // never touches the player's saved data; with it, it shows the state
    // saved there.
    if (!dataDir.empty()) run.dataDir = data;
    return app::RunScreenshot(run, screenshot);
  }

  engine::Log::SetFile((data / "perchline.log").string());
  engine::EngineConfig config;
  config.prefs = engine::Prefs::OpenFile(data);
  config.resourcesDir = resourcesDir;
  engine::Engine game(std::move(config));
  app::RegisterAll(game);
  app::RegisterDevScene(game);
  app::ConfirmPurchasesInPopups(game);
  app::ShowConsentFormsInPopups(game);
  app::ShowAdsInPopups(game);
  app::ShowSocialLoginInPopups(game);
  app::RegisterPreviewScenes(game);
  if (!server.empty() && !app::UseBackendServer(game, server)) return 1;
  const std::string first = scene.empty() ? app::FirstScene(game) : scene;
  app::StartDevice(game, data, offline, true);
  if (!game.scenes().LoadScene(first)) return 2;
  game.ApplyStructuralChanges();
  sdl::WindowOptions window;
  window.dataDir = data;
  window.seconds = seconds;
  const int code = sdl::RunWindow(game, window);
  game.prefs().Save();
  return code;
}
