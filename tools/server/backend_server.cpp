/*
 * Accepts TCP connections on the loopback and answers the HTTP requests on them. Each connection
 * is a chain of asynchronous handlers on its own strand: Read, OnRead, Route for the answer,
 * Respond, OnWrite, then Read again while keep-alive holds. A WebSocket upgrade at the rooms path
 * leaves that chain, its socket handed to the rooms. Start opens the port and queues the first
 * accept before any thread runs; Stop ends the threads before it stops the rooms.
 */
#include "backend_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "backend_routes.h"
#include "platform/cloud/core/wire.h"
#include "platform/realtime/core/room_wire.h"
#include "rooms/room_session.h"

namespace server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::chrono::seconds kIdleTimeout{30};
constexpr unsigned kHeaderLimit = 16 * 1024;

struct Shared {
  std::shared_ptr<cloud::BackendCore> core;
  std::function<void(const std::string&)> log;
  std::shared_ptr<rooms::RoomService> rooms;
};

// One connection: requests in turn, kept alive while the client asks.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, const Shared& shared) : stream_(std::move(socket)), shared_(shared) {}

  void Run() {
    asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&Connection::Read, shared_from_this()));
  }

 private:
  void Read() {
    // A parser takes one message, so each request gets a new one. The buffer stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(cloud::wire::kMaxRequestBytes);
    stream_.expires_after(kIdleTimeout);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Connection::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, size_t) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted) {
      return Close();
    }
    if (ec == http::error::body_limit) {
      Log("POST", "(too large)", 413);
      // Not kept alive: the rest of the body is still unread and would be taken for the next
      // request.
      return Respond(413,
                     cloud::wire::ErrorBody(413, {cloud::ErrorCode::kDataTooLarge,
                                                  "A request is at most " +
                                                      std::to_string(cloud::wire::kMaxRequestBytes) + " bytes"}),
                     false);
    }
    if (ec) {
      // Not HTTP, or cut off: a short answer if the peer still listens.
      return Respond(400, cloud::wire::ErrorBody(400, {cloud::ErrorCode::kInvalidParams, "Not an HTTP request"}),
                     false);
    }
    const http::request<http::string_body>& request = parser_->get();
    const std::string method(request.method_string());
    const std::string target(request.target());
    // The whole target must match: "/rooms?x=1" goes to Route instead. After the handover nothing
    // reads here again, and this object goes with its handler.
    if (beast::websocket::is_upgrade(request) && target == realtime::wire::kRoomsPath) {
      Log(method, target, 101);
      return rooms::AcceptRoomConnection(*shared_.rooms, stream_.release_socket(), parser_->release());
    }
    const beast::string_view ticket =
        request[beast::string_view(cloud::wire::kTicketHeader.data(), cloud::wire::kTicketHeader.size())];
    HttpAnswer answer =
        Route(*shared_.core, method, target, std::string_view(ticket.data(), ticket.size()), request.body());
    Log(method, target, answer.status);
    Respond(answer.status, std::move(answer.body), request.keep_alive());
  }

  void Respond(int status, std::string body, bool keepAlive) {
    // A member, because async_write keeps only a reference to the response until OnWrite. The 11
    // is HTTP/1.1.
    response_.emplace(static_cast<http::status>(status), 11);
    response_->set(http::field::server, "perchline-server");
    response_->set(http::field::content_type, "application/json");
    response_->keep_alive(keepAlive);
    response_->body() = std::move(body);
    response_->prepare_payload();
    http::async_write(stream_, *response_,
                      beast::bind_front_handler(&Connection::OnWrite, shared_from_this(), keepAlive));
  }

  void OnWrite(bool keepAlive, beast::error_code ec, size_t) {
    if (ec || !keepAlive) return Close();
    Read();
  }

  void Close() {
    beast::error_code ignored;
    // Only the sending side is shut, so the peer can still read the last answer; the socket closes
    // when the connection is destroyed.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  void Log(const std::string& method, const std::string& target, int status) {
    if (shared_.log) shared_.log(method + " " + target + " " + std::to_string(status));
  }

  beast::tcp_stream stream_;
  const Shared& shared_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
};

}  // namespace

struct BackendServer::Impl {
  // Declared before io so that it is destroyed after it: handlers still queued in io hold
  // connections that refer to it.
  Shared shared;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::vector<std::thread> threads;

  void Accept() {
    // A strand for each socket keeps one connection's handlers from overlapping while several
    // threads run io.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (!ec) std::make_shared<Connection>(std::move(socket), shared)->Run();
      if (acceptor.is_open()) Accept();
    });
  }
};

std::unique_ptr<BackendServer> BackendServer::Start(std::shared_ptr<cloud::BackendCore> core, ServerOptions options,
                                                    std::string& error) {
  auto impl = std::make_unique<Impl>();
  // Made before the next line moves core and the log away.
  auto rooms = std::make_shared<rooms::RoomService>(core, options.log, options.roomsOutboxLimit);
  impl->shared = Shared{std::move(core), std::move(options.log), std::move(rooms)};
  beast::error_code ec;
  // The loopback only: the server is for the players of this machine.
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), options.port);
  impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + ec.message();
    return nullptr;
  }
  // With port 0 the system picks one, so the real number is read back from the socket.
  const uint16_t port = impl->acceptor.local_endpoint().port();
  // Before the threads start: run() returns at once when io has no work.
  impl->Accept();
  // At least one, e.g. 0 or -3 gives 1; Stop takes an empty list to mean already stopped.
  const int threads = options.threads < 1 ? 1 : options.threads;
  for (int i = 0; i < threads; ++i) impl->threads.emplace_back([io = &impl->io] { io->run(); });
  std::unique_ptr<BackendServer> server(new BackendServer(std::move(impl)));
  server->port_ = port;
  return server;
}

BackendServer::BackendServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

BackendServer::~BackendServer() { Stop(); }

std::string BackendServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void BackendServer::Stop() {
  // A second call, such as the destructor's after an explicit Stop, does nothing. Not to be called
  // from a serving thread, which would join itself.
  if (!impl_ || impl_->threads.empty()) return;
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) thread.join();
  impl_->threads.clear();
  // Last, when no handler runs any more.
  impl_->shared.rooms->Stop();
}

rooms::RoomService& BackendServer::rooms() { return *impl_->shared.rooms; }

}  // namespace server
