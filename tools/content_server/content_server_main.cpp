// perchline-content-server: serves content packs for local play.
//
//   perchline-content-server --dir build/packs --port 8765
//
// Listens on 127.0.0.1 only, and serves the .ndata files directly in --dir
// under /AssetBundle/ (see content_server.h). Port 0 picks a free port. Stops
// on SIGINT or SIGTERM.

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "content_server.h"

namespace {

namespace fs = std::filesystem;

std::mutex logMutex;

void LogLine(const std::string& line) {
  std::lock_guard lock(logMutex);
  std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Serves Perchline content packs on 127.0.0.1"};
  fs::path dir;
  int port = 8765;
  app.add_option("--dir", dir, "Folder of .ndata files")->required()->check(CLI::ExistingDirectory);
  app.add_option("--port", port, "Port (0: any free port)")->check(CLI::Range(0, 65535));
  CLI11_PARSE(app, argc, argv);

  // Signals are taken by a thread of their own, so stopping the server never
  // runs inside a signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  httplib::Server server;
  server.set_tcp_nodelay(true);
  contentserver::AddPackRoutes(server, dir, LogLine);

  const int bound =
      port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  LogLine("serving " + dir.string() + " on http://127.0.0.1:" + std::to_string(bound) + "/AssetBundle/");
  const bool ok = server.listen_after_bind();
  // Wakes the stopper when the server ended by itself.
  if (!ok) kill(getpid(), SIGTERM);
  stopper.join();
  return ok ? 0 : 1;
}
