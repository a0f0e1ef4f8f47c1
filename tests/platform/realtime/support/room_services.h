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
#include "platform/engine/headless_app.h"
#include "platform/realtime/local_realtime_client.h"
#include "platform/realtime/websocket_realtime_client.h"
#include "support/temp_folder.h"

namespace realtime::testing {

// Writes every callback as a line, so a test reads what the game would hear.
struct Recorder : RealtimeListener {
  std::vector<std::string> lines;
  void OnConnectedToMaster() override { lines.push_back("master"); }
  void OnDisconnected(DisconnectCause cause) override { lines.push_back(std::string("disconnected ") + ToString(cause)); }
  void OnJoinedLobby() override { lines.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
    std::string line = "list";
    for (const RoomInfo& r : rooms) line += " " + r.name;
    lines.push_back(line);
  }
  void OnCreatedRoom() override { lines.push_back("created"); }
  void OnCreateRoomFailed(int code, const std::string&) override { lines.push_back("create failed " + std::to_string(code)); }
  void OnJoinedRoom() override { lines.push_back("joined"); }
  void OnJoinRoomFailed(int code, const std::string&) override { lines.push_back("join failed " + std::to_string(code)); }
  void OnLeftRoom() override { lines.push_back("left"); }
  void OnPlayerEnteredRoom(const RoomPlayer& p) override { lines.push_back("entered " + std::to_string(p.actorNumber)); }
  void OnPlayerLeftRoom(const RoomPlayer& p) override { lines.push_back("other left " + std::to_string(p.actorNumber)); }
  void OnRpc(const RpcMessage& m) override {
    std::string line = "rpc " + m.method + " from " + std::to_string(m.senderActor);
    for (const Value& v : m.args) {
      line += " ";
      if (const int* i = std::get_if<int>(&v)) line += std::to_string(*i);
      if (const bool* b = std::get_if<bool>(&v)) line += *b ? "true" : "false";
      if (const std::string* s = std::get_if<std::string>(&v)) line += "'" + *s + "'";
    }
    lines.push_back(line);
  }
  void OnOperationRefused(int code, const std::string&) override { lines.push_back("refused " + std::to_string(code)); }
  bool Heard(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(lines.begin(), lines.end(), line)); }
};

inline cloud::BackendRules TitleRules() {
  std::string error;
  std::optional<cloud::BackendRules> rules = cloud::BackendRules::LoadFromResources(PERCHLINE_RESOURCES_DIR, error);
  EXPECT_TRUE(rules) << error;
  return rules.value_or(cloud::BackendRules{});
}

enum class Service { kHub, kServer };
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
    std::shared_ptr<cloud::BackendCore> core = core_;
    client->SetAuthenticator([core](const AuthValues& auth) -> std::optional<std::string> {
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
  test_support::TempFolder folder_{"rooms"};
  std::shared_ptr<cloud::BackendCore> core_;
  std::unique_ptr<server::BackendServer> server_;
  std::shared_ptr<RoomHub> hub_;
};

}  // namespace realtime::testing
