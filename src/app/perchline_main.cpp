// The game: `perchline` opens the window; `--headless --seconds N` runs the
// same start-up without a window and prints the scene it ends in.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/app_setup.h"
#include "platform/engine/engine.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/scene_manager.h"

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
  cli.add_flag("--headless", headless, "Run without a window (needs --seconds)");
  cli.add_option("--seconds", seconds, "Seconds of game time to run headless")->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", dataDir, "Folder of the player's saved data");
  cli.add_option("--resources", resourcesDir, "Folder of the built-in resources")->check(CLI::ExistingDirectory);
  cli.add_option("--scene", scene, "First scene to load");
  CLI11_PARSE(cli, argc, argv);

  const std::filesystem::path data = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) {
    engine::Log::Error(engine::Log::Line("Cannot create the data folder ", data.string(), ": ", ec.message()));
    return 1;
  }

  if (headless) {
    engine::HeadlessOptions options;
    options.prefs = engine::Prefs::OpenFile(data);
    options.resourcesDir = resourcesDir;
    engine::HeadlessApp app(std::move(options));
    app::RegisterAll(app.engine());
    const std::string first = scene.empty() ? app::FirstScene(app.engine()) : scene;
    if (!app.engine().scenes().Has(first)) {
      engine::Log::Error(engine::Log::Line("Unknown scene \"", first, "\""));
      return 2;
    }
    app.Boot(first);
    app.Advance(seconds);
    app.engine().prefs().Save();
    std::cout << app.DescribeScene();
    return 0;
  }

  engine::Log::Error("This build has no window yet; run with --headless --seconds N");
  return 1;
}
