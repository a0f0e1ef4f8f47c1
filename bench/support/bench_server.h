#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "backend_server.h"
#include "platform/cloud/core/backend_core.h"
#include "bench_folder.h"

namespace bench_support {

// perchline-server on a free loopback port over a fresh backend with the
// title's rules, in a folder of its own; stopped and removed afterwards.
struct BenchServer {
  explicit BenchServer(std::string_view name, server::ServerOptions options = {}) : folder(name) {
    std::string error;
    std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
    if (!rules) throw std::runtime_error(error);
    core = cloud::BackendCore::Open((folder.path() / "cloud.db").string(), std::move(*rules), error);
    if (!core) throw std::runtime_error(error);
    server = server::BackendServer::Start(core, std::move(options), error);
    if (!server) throw std::runtime_error(error);
  }

  // Declared in the order they are made, so the server stops first and the
  // folder goes last.
  BenchFolder folder;
  std::shared_ptr<cloud::BackendCore> core;
  std::unique_ptr<server::BackendServer> server;
};

}  // namespace bench_support
