// perchline-server: the game backend for the players of this machine.
//   perchline-server --port 8780 --data-dir ~/perchline-server
// serves HTTP+JSON on 127.0.0.1 (the game: perchline --server
// http://127.0.0.1:8780). `--port 0` takes any free port. Either way the
// first line on standard output is "perchline-server listening on
// http://127.0.0.1:<port>". SIGINT or SIGTERM stops it; every call it has
// answered is on disk already.
#include <CLI/CLI.hpp>
#include <signal.h>

#include <filesystem>
#include <iostream>
#include <mutex>

#include "backend_server.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/core/social_people.h"

namespace {

std::filesystem::path DefaultResourcesDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("resources") : exe.parent_path() / "resources";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"perchline-server: the Perchline game backend on 127.0.0.1"};
  int port = 0;
  std::string dataDir;
  std::string resourcesDir;
  int threads = 2;
  bool quiet = false;
  cli.add_option("--port", port, "Port on 127.0.0.1 (0: any free port, printed)")->required()->check(CLI::Range(0, 65535));
  cli.add_option("--data-dir", dataDir, "Folder of the backend's store (cloud.db)")->required();
  cli.add_option("--resources", resourcesDir, "Folder of the built-in resources (the title's rules)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--threads", threads, "Threads serving connections")->check(CLI::Range(1, 16));
  cli.add_flag("--quiet", quiet, "No line per request");
  CLI11_PARSE(cli, argc, argv);

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "Cannot create the data folder " << dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  std::string error;
  const std::string resources = resourcesDir.empty() ? DefaultResourcesDir().string() : resourcesDir;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(resources, error);
  if (!rules) {
    std::cerr << "Cannot read the title's rules: " << error << "\n";
    return 1;
  }
  std::string note;
  std::shared_ptr<cloud::BackendCore> core =
      cloud::BackendCore::Open((std::filesystem::path(dataDir) / "cloud.db").string(), std::move(*rules), note);
  if (!core) {
    std::cerr << "Cannot open the backend store: " << note << "\n";
    return 1;
  }
  if (!note.empty()) std::cerr << note << "\n";
  // The social network stand-in's people, for the games' social logins.
  if (!cloud::SeedStandInSocialIdentities(*core)) std::cerr << "Cannot add the social network's people\n";

  // The serving threads never take the stop signals: the main thread waits
  // for them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  std::mutex logMutex;
  server::ServerOptions options;
  options.port = static_cast<uint16_t>(port);
  options.threads = threads;
  if (!quiet) {
    options.log = [&logMutex](const std::string& line) {
      std::lock_guard lock(logMutex);
      std::cerr << line << "\n";
    };
  }
  std::unique_ptr<server::BackendServer> server = server::BackendServer::Start(core, std::move(options), error);
  if (!server) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << "perchline-server listening on " << server->url() << std::endl;

  int signal = 0;
  sigwait(&stops, &signal);
  std::cerr << "perchline-server stopping\n";
  server->Stop();
  return 0;
}
