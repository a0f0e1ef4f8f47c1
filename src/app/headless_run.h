#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {
class Engine;
class HeadlessApp;
}  // namespace engine

namespace app {

// One run of the game with no window, as the command line asks for it.
struct HeadlessRun {
  double seconds = 0;
  // The player's data folder. Empty: preferences in memory and no data
  // folder for the device, so nothing saved anywhere is read or changed.
  std::filesystem::path dataDir;
  std::string resourcesDir;  // empty: the engine's default
  std::string scene;         // empty: the game's first scene
  bool offline = false;
  // The backend server to play on ("http://127.0.0.1:8780"); empty: the
  // embedded backend in the data folder.
  std::string server;
  // Registers scenes beyond the game's own (the developer scene).
  std::function<void(engine::Engine&)> registerExtra;
};

// The device of a run, as the start-up expects it: its data folder, online or
// not, whether links may open a browser; then the start hook, before the
// first scene.
void StartDevice(engine::Engine& engine, const std::filesystem::path& data, bool offline, bool browser);

// The game's backend becomes the server at `url` (see
// cloud::HttpCloudClient); false, logged, for an address it does not take.
bool UseBackendServer(engine::Engine& engine, const std::string& url);

// Boots the game as `run` says, plays its seconds of game time and hands the
// engine to `finish`, whose answer it returns (2 for an unknown scene).
int RunHeadless(const HeadlessRun& run, const std::function<int(engine::HeadlessApp&)>& finish);

// RunHeadless, then the last frame drawn to `png` by the software renderer;
// `inspect` (when given) sees the engine after the frame is written. With a
// data folder, what the run changed is saved there as in any other run.
// 0 when the file was written, 1 when it could not be.
int RunScreenshot(const HeadlessRun& run, const std::filesystem::path& png,
                  const std::function<void(engine::HeadlessApp&)>& inspect = {});

}  // namespace app
