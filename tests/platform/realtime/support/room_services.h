/*
 * Gives tests one way to log in players, make clients and wait for them, whichever realtime
 * service is chosen. The constructor opens a backend core on a database in a temporary folder,
 * then starts a server on that core or makes a hub. Login yields the ticket that a client later
 * presents, and MakeClient builds the matching kind of client. Until and Settle pump the shared
 * app, and clients must be gone before this object is, since they use its engine.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend_server.h"
#include "platform/cloud/core/backend_core.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/realtime/local_realtime_client.h"
#include "platform/realtime/support/recorder.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "support/temp_folder.h"

namespace realtime::testing {


// This returns a value, so it cannot use ASSERT_: a load error is recorded as a failure and
// default rules are handed on.
inline cloud::BackendRules TitleRules() {
  std::string error;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  EXPECT_TRUE(rules) << error;
  return rules.value_or(cloud::BackendRules{});
}

enum class Service { kHub, kServer };
// Test names may hold only letters, digits and underscores, so keep to those here.
inline const char* ServiceName(const ::testing::TestParamInfo<Service>& info) {
  return info.param == Service::kHub ? "InProcessHub" : "Server";
}

// The realtime service either way the game can have it, with backend
// accounts whose sessions prove who connects: the in-process hub checks
// them through its authenticator, perchline-server (in-process, at port 0)
// against its core.
class RoomServices {
 public:
  explicit RoomServices(Service service) : service_(service) {
    std::string error;
    core_ = cloud::BackendCore::Open((folder_.path() / "cloud.db").string(), TitleRules(), error);
    EXPECT_TRUE(core_) << error;
    if (service_ == Service::kServer) {
      server::ServerOptions options;
      options.threads = 2;
      server_ = server::BackendServer::Start(core_, options, error);
      EXPECT_TRUE(server_) << error;
    } else {
      hub_ = LocalRealtimeClient::MakeHub(app.engine());
    }
  }

  // A login of the backend: the player id and its session ticket.
  struct Account {
    std::string playerId;
    std::string ticket;
  };
  Account Login(const std::string& customId) {
    cloud::Reply<cloud::LoginResult> reply = core_->LoginWithCustomId({customId, true});
    EXPECT_TRUE(reply.ok());
    if (!reply.ok()) return {};
    return {reply.result->playerId, reply.result->sessionTicket};
  }

  std::unique_ptr<RealtimeClient> MakeClient() {
    if (service_ == Service::kServer) {
      return std::make_unique<WebSocketRealtimeClient>(app.engine(), server_->url());
    }
    auto client = std::make_unique<LocalRealtimeClient>(app.engine(), hub_);
    // The authenticator holds its own share of the core and does not capture this object.
    std::shared_ptr<cloud::BackendCore> core = core_;
    client->SetAuthenticator([core](const AuthValues& auth) -> std::optional<std::string> {
      // An empty player id means that no session goes with the ticket, and the client is refused.
      // The user id the client claims is not read.
      std::string who = core->PlayerOf(auth.token);
      if (who.empty()) return std::nullopt;
      return who;
    });
    return client;
  }

  template <typename Pred>
  bool Until(Pred done) {
    return device::testing::PumpUntil(app, done);
  }
  bool Settle() { return device::testing::Settle(app); }

  Service service() const { return service_; }
  server::BackendServer* server() { return server_.get(); }
  cloud::BackendCore& core() { return *core_; }

  engine::HeadlessApp app;

 private:
  Service service_;
  // Declared above the core and the server, so the folder is removed after those members are
  // destroyed.
  test_support::TempFolder folder_{"rooms"};
  std::shared_ptr<cloud::BackendCore> core_;
  std::unique_ptr<server::BackendServer> server_;
  std::shared_ptr<RoomHub> hub_;
};

}  // namespace realtime::testing
