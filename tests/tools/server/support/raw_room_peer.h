#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <string>

namespace test_support {

// A peer of perchline-server's rooms that writes whatever it is told to,
// as a modified client could: blocking, one message at a time.
class RawRoomPeer {
 public:
  // receiveBuffer: the socket's receive buffer in bytes, fixed before it
  // connects (0: the system's, which grows); a small one makes a peer that
  // stops reading back up the server quickly.
  explicit RawRoomPeer(int port, int receiveBuffer = 0) : ws_(context_) {
    namespace asio = boost::asio;
    asio::ip::tcp::resolver resolver(context_);
    asio::ip::tcp::socket& socket = boost::beast::get_lowest_layer(ws_).socket();
    socket.open(asio::ip::tcp::v4());
    if (receiveBuffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
    boost::beast::get_lowest_layer(ws_).connect(*resolver.resolve("127.0.0.1", std::to_string(port)).begin());
    // A hung server fails the test instead of hanging it.
    boost::beast::get_lowest_layer(ws_).expires_never();
    boost::beast::websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = std::chrono::seconds(30);
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/rooms");
  }

  void Send(const std::string& text) {
    ws_.text(true);
    ws_.write(boost::asio::buffer(text));
  }
  void SendBinary(const std::string& bytes) {
    ws_.binary(true);
    ws_.write(boost::asio::buffer(bytes));
  }

  // The next message; empty once the server has closed the connection.
  std::string Next() {
    boost::beast::flat_buffer buffer;
    boost::beast::error_code ec;
    ws_.read(buffer, ec);
    if (ec) {
      closed_ = true;
      return {};
    }
    return boost::beast::buffers_to_string(buffer.data());
  }
  // Messages until one containing `part` (returned); empty when the
  // connection ends first.
  std::string NextWith(const std::string& part) {
    for (;;) {
      std::string message = Next();
      if (message.empty() || message.find(part) != std::string::npos) return message;
    }
  }
  bool closed() const { return closed_; }

 private:
  boost::asio::io_context context_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  bool closed_ = false;
};

}  // namespace test_support
