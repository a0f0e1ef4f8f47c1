#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/device/support/pump.h"

namespace net::testing {

// A cpp-httplib server on 127.0.0.1 and a free port, with Nagle off so small
// answers are not held back. Handlers that must wait for the test call
// WaitForRelease; the destructor releases them before stopping the server.
class LoopbackServer {
 public:
  LoopbackServer() { server_.set_tcp_nodelay(true); }
  ~LoopbackServer() {
    Release();
    if (thread_.joinable()) {
      // stop() only works once the accept loop runs (never, when binding failed).
      while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
      server_.stop();
      thread_.join();
    }
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return server_; }

  // Binds and serves; call after the routes are set.
  void Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Blocks a handler until Release (or a generous bound); true when released.
  bool WaitForRelease() {
    std::unique_lock lock(mutex_);
    return released_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

using device::testing::PumpUntil;

}  // namespace net::testing
