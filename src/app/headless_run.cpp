/*
 * Runs the game without a window for a set time and turns the outcome into an exit code.
 * RunHeadless registers the scenes, picks one, connects a server if asked, starts the device, then
 * boots and advances before it hands the app to the caller's finish function. RunScreenshot is the
 * same run with a finish that writes a PNG.
 */
#include "app/headless_run.h"

#include <memory>
#include <utility>

#include "app/app_setup.h"
#include "platform/cloud/http_cloud_client.h"
#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "platform/sdl/renderer.h"
#include "platform/social/local_social_network.h"
#include "platform/social/social_directory.h"
#include "shell/startup/application_start.h"

namespace app {

void StartDevice(engine::Engine& engine, const std::filesystem::path& data, bool offline, bool browser) {
  device::LocalDevice& device = device::LocalDevice::InstallOn(engine);
  device.SetPersistentDataPath(data);
  device.SetOnline(!offline);
  device.SetBrowserEnabled(browser);
  // Comes last, so that start-up code already finds the data path and the online state set.
  shell::ApplicationStart::OnStartBeforeSceneLoad();
}

bool UseBackendServer(engine::Engine& engine, const std::string& url) {
  std::string why;
  // Checked before anything is installed, so a rejected address leaves the engine's clients as
  // they were.
  if (!cloud::HttpCloudClient::CheckServerUrl(url, &why)) {
    engine::Log::Error(engine::Log::Line("Not a backend server address: ", why));
    return false;
  }
  cloud::CloudClient::Install(engine, std::make_unique<cloud::HttpCloudClient>(engine, url));
  // The social network's people and tokens are the server's, so that its
  // backend takes the tokens a social login hands out.
  if (social::LocalSocialNetwork* network = social::LocalSocialNetwork::Find(engine)) {
    network->SetDirectory(std::make_unique<social::HttpSocialDirectory>(engine, url));
  }
  // The duels meet in the same server's rooms, as the player the backend
  // session proves.
  engine::Engine* game = &engine;
  // The ticket is fetched through a callback, since no session need exist yet. The callback keeps
  // a plain pointer, so the engine must outlive the client.
  realtime::RealtimeClient::Install(
      engine, std::make_unique<realtime::WebSocketRealtimeClient>(
                  engine, url, [game] { return cloud::CloudClient::Of(*game).sessionTicket(); }));
  return true;
}

int RunHeadless(const HeadlessRun& run, const std::function<int(engine::HeadlessApp&)>& finish) {
  engine::HeadlessOptions options;
  if (!run.dataDir.empty()) options.prefs = engine::Prefs::OpenFile(run.dataDir);
  options.resourcesDir = run.resourcesDir;
  engine::HeadlessApp app(std::move(options));
  RegisterAll(app.engine());
  if (run.registerExtra) run.registerExtra(app.engine());
  const std::string first = run.scene.empty() ? FirstScene(app.engine()) : run.scene;
  // Checked after registerExtra, so a run may name a scene added there. An unknown scene gives 2,
  // a rejected server address 1.
  if (!app.engine().scenes().Has(first)) {
    engine::Log::Error(engine::Log::Line("Unknown scene \"", first, "\""));
    return 2;
  }
  // The server's clients must be in place before the first scene boots.
  if (!run.server.empty() && !UseBackendServer(app.engine(), run.server)) return 1;
  StartDevice(app.engine(), run.dataDir, run.offline, false);
  app.Boot(first);
  app.Advance(run.seconds);
  return finish(app);
}

int RunScreenshot(const HeadlessRun& run, const std::filesystem::path& png,
                  const std::function<void(engine::HeadlessApp&)>& inspect) {
  return RunHeadless(run, [&](engine::HeadlessApp& app) {
    std::string error;
    // A failed render returns 1 before preferences are saved or inspect is called.
    if (!sdl::RenderScreenshot(app.engine(), png, &error)) {
      engine::Log::Error(error);
      return 1;
    }
    engine::Log::Info(engine::Log::Line("Wrote ", png.string()));
    app.engine().prefs().Save();
    if (inspect) inspect(app);
    return 0;
  });
}

}  // namespace app
