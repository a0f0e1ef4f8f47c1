#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/data/json.h"
#include "platform/net/socket/socket_io_packet.h"

namespace test_support {

// A scripted Socket.IO server on 127.0.0.1 and a free port, on its own I/O
// thread. Each event the client sends is recorded; an event asking an
// acknowledgement is answered as scripted for the message's "Name" (the
// envelope's), by default not at all. The test pushes events, breaks the
// protocol or drops the connection when it likes. Waits are bounded: each
// returns false when its time passes first.
class SocketTestServer {
 public:
  enum class Answer {
    kReply,   // the scripted JSON as the acknowledgement's one argument
    kSilent,  // never answered (a lost acknowledgement)
    kHold,    // kept until ReleaseHeld (a late answer)
    kDrop,    // the connection is cut instead
  };
  struct Received {
    std::string event;
    engine::OrderedJson args;
    std::optional<int64_t> ackId;
    // The envelope's "Name", when the first argument has one.
    std::string name;
  };

  SocketTestServer() {
    namespace asio = boost::asio;
    acceptor_.open(tcp::v4());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    Accept();
    thread_ = std::thread([this] { context_.run(); });
  }
  ~SocketTestServer() {
    boost::asio::post(context_, [this] {
      boost::beast::error_code ignored;
      acceptor_.close(ignored);
      for (auto& connection : connections_) connection->Cut();
    });
    work_.reset();
    thread_.join();
  }
  SocketTestServer(const SocketTestServer&) = delete;
  SocketTestServer& operator=(const SocketTestServer&) = delete;

  std::string address() const { return "ws://127.0.0.1:" + std::to_string(port_); }

  void Script(const std::string& name, Answer how, std::string replyJson = "null") {
    std::lock_guard lock(mutex_);
    script_[name] = {how, std::move(replyJson)};
  }

  // The event "msgAsync" with `argumentJson` as its one argument.
  void Push(const std::string& argumentJson) {
    SendRaw(net::SocketIoPacket::EncodeEvent(
        "msgAsync", engine::OrderedJson::array({engine::OrderedJson::parse(argumentJson)})));
  }
  // A frame as written, to every joined connection.
  void SendRaw(std::string frame) {
    boost::asio::post(context_, [this, frame = std::move(frame)] {
      for (auto& connection : connections_) {
        if (connection->joined) connection->Write(frame);
      }
    });
  }
  // Answers the oldest held acknowledgement with `replyJson`.
  void ReleaseHeld(std::string replyJson) {
    boost::asio::post(context_, [this, replyJson = std::move(replyJson)] {
      if (held_.empty()) return;
      auto [connection, id] = held_.front();
      held_.pop_front();
      connection->Write(net::SocketIoPacket::EncodeAck(id, Reply(replyJson)));
    });
  }
  // Cuts every connection without a goodbye, as a lost network does.
  void DropConnections() {
    boost::asio::post(context_, [this] {
      for (auto& connection : connections_) connection->Cut();
    });
  }

  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // The received events that carried a message named `name`.
  size_t CountNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const Received& r : received_) count += r.name == name ? 1 : 0;
    return count;
  }
  int joins() const {
    std::lock_guard lock(mutex_);
    return joins_;
  }
  bool WaitReceived(size_t count, double seconds = 10) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return received_.size() >= count; });
  }
  bool WaitJoins(int count, double seconds = 10) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return joins_ >= count; });
  }

 private:
  using tcp = boost::asio::ip::tcp;
  using Stream = boost::beast::websocket::stream<boost::beast::tcp_stream>;

  struct Connection {
    explicit Connection(SocketTestServer& server, tcp::socket socket) : server(server), ws(std::move(socket)) {}
    SocketTestServer& server;
    Stream ws;
    boost::beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    bool writing = false;
    bool joined = false;
    bool ended = false;

    void Write(std::string text) {
      if (ended) return;
      outbox.push_back(std::move(text));
      if (!writing) Flush();
    }
    void Flush() {
      writing = true;
      ws.text(true);
      ws.async_write(boost::asio::buffer(outbox.front()), [this](boost::beast::error_code ec, size_t) {
        writing = false;
        if (ec || ended) return;
        outbox.pop_front();
        if (!outbox.empty()) Flush();
      });
    }
    void Read() {
      ws.async_read(buffer, [this](boost::beast::error_code ec, size_t) {
        if (ec || ended) return;
        std::string text = boost::beast::buffers_to_string(buffer.data());
        buffer.consume(buffer.size());
        server.OnFrame(*this, text);
        Read();
      });
    }
    void Cut() {
      ended = true;
      boost::beast::error_code ignored;
      boost::beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
      boost::beast::get_lowest_layer(ws).socket().close(ignored);
    }
  };

  void Accept() {
    acceptor_.async_accept([this](boost::beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      auto connection = std::make_unique<Connection>(*this, std::move(socket));
      Connection* raw = connection.get();
      connections_.push_back(std::move(connection));
      raw->ws.async_accept([this, raw](boost::beast::error_code ec) {
        if (ec) return;
        raw->Write(R"(0{"sid":"test","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})");
        raw->Read();
      });
      Accept();
    });
  }

  static engine::OrderedJson Reply(const std::string& json) {
    return engine::OrderedJson::array({engine::OrderedJson::parse(json)});
  }

  void OnFrame(Connection& connection, const std::string& text) {
    if (text == "40") {
      connection.joined = true;
      connection.Write(R"(40{"sid":"test"})");
      std::lock_guard lock(mutex_);
      ++joins_;
      changed_.notify_all();
      return;
    }
    const std::optional<net::SocketIoPacket> packet = net::SocketIoPacket::Decode(text);
    if (!packet || packet->kind != net::SocketIoPacket::Kind::kEvent) return;
    Received received{packet->event, packet->data, packet->ackId, {}};
    if (!packet->data.empty() && packet->data[0].is_object()) {
      auto name = packet->data[0].find("Name");
      if (name != packet->data[0].end() && name->is_string()) received.name = name->get<std::string>();
    }
    std::pair<Answer, std::string> how{Answer::kSilent, "null"};
    {
      std::lock_guard lock(mutex_);
      if (auto it = script_.find(received.name); it != script_.end()) how = it->second;
      received_.push_back(received);
      changed_.notify_all();
    }
    if (!packet->ackId) return;
    switch (how.first) {
      case Answer::kReply: connection.Write(net::SocketIoPacket::EncodeAck(*packet->ackId, Reply(how.second))); break;
      case Answer::kSilent: break;
      case Answer::kHold: held_.emplace_back(&connection, *packet->ackId); break;
      case Answer::kDrop: connection.Cut(); break;
    }
  }

  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{context_.get_executor()};
  tcp::acceptor acceptor_{context_};
  uint16_t port_ = 0;
  // Server thread only.
  std::vector<std::unique_ptr<Connection>> connections_;
  std::deque<std::pair<Connection*, int64_t>> held_;
  // Shared with the test's thread.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, std::pair<Answer, std::string>> script_;
  std::vector<Received> received_;
  int joins_ = 0;
  std::thread thread_;
};

}  // namespace test_support
