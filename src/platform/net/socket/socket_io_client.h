#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/data/json.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/net/socket/socket_address.h"

namespace engine {
class Engine;
}

namespace net {

struct SocketIoPacket;

// A Socket.IO client on the WebSocket transport alone, speaking to the root
// namespace. One I/O thread per client carries the socket; every event,
// acknowledgement and change of the connection is handed to the main thread
// through Scheduler::Post, so handlers run there, in the order the server
// sent them. Everything here but the destructor is main-thread only.
//
// Events a handler can be registered for, besides the server's own:
//   "connect"          the namespace is joined (also after a reconnection)
//   "disconnect"       a joined connection ended
//   "connect_error"    an attempt failed before it was joined
//   "connect_timeout"  an attempt took longer than Options::timeoutSeconds
//   "reconnecting"     a new attempt is scheduled (its argument: the count)
//   "reconnect"        an attempt after a loss succeeded (before "connect")
class SocketIoClient {
 public:
  struct Options {
    bool reconnection = true;
    // 0: no limit.
    int reconnectionAttempts = 0;
    // The delay doubles from the first to the bound, with up to a fifth
    // taken off at random so that many clients do not come back at once.
    double reconnectionDelaySeconds = 1;
    double reconnectionDelayMaxSeconds = 5;
    double timeoutSeconds = 60;
  };
  // The event's arguments (a JSON array).
  using Handler = std::function<void(const engine::OrderedJson& args)>;

  // Nothing, and no thread started, for an address SocketAddress refuses.
  static std::unique_ptr<SocketIoClient> Create(engine::Engine& engine, std::string_view address, Options options);
  ~SocketIoClient();
  SocketIoClient(const SocketIoClient&) = delete;
  SocketIoClient& operator=(const SocketIoClient&) = delete;

  void On(const std::string& event, Handler handler);
  // Starts connecting, unless connecting or connected already.
  void Open();
  // Ends the connection and every attempt; Open starts again.
  void Close();
  bool connected() const { return connected_; }
  // Whether it is connected or trying to be.
  bool opened() const { return opened_; }

  // Sends `args` (a JSON array: the event's arguments) under `event`; with
  // `ack`, the server's acknowledgement reaches it. An acknowledgement that
  // never comes calls nothing. Throws std::runtime_error when not connected.
  void Emit(const std::string& event, const engine::OrderedJson& args, Handler ack = {});

  const SocketAddress& address() const { return address_; }

 private:
  struct Io;
  enum class Incoming { kJoined, kFailed, kLost, kFrame };

  SocketIoClient(engine::Engine& engine, SocketAddress address, Options options);
  void Attempt();
  void ScheduleReconnect();
  // `packet`: the decoded event or acknowledgement of a kFrame.
  void OnIncoming(uint64_t generation, Incoming what, SocketIoPacket packet);
  void Fire(const std::string& event, const engine::OrderedJson& args);
  void EndConnection();

  engine::Engine& engine_;
  SocketAddress address_;
  Options options_;
  std::map<std::string, std::vector<Handler>> handlers_;
  std::map<int64_t, Handler> acks_;
  int64_t nextAck_ = 0;
  uint64_t generation_ = 0;
  int attempts_ = 0;
  bool opened_ = false;
  bool connected_ = false;
  bool everJoined_ = false;
  engine::TimerHandle timeout_;
  engine::TimerHandle retry_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<Io> io_;
};

}  // namespace net
