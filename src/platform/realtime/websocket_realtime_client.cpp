/*
 * Carries the room operations over a WebSocket, using two threads. The main thread keeps the
 * connection's state and encodes each operation; an I/O thread alone touches the socket, and the
 * two exchange work only by posting to each other's queue. A message read from the server is
 * decoded on the I/O thread, posted to the engine's scheduler, and there changes the room and
 * reaches the listener. Both sides carry a connection number, so work posted for an ended
 * connection is ignored. Operations are accepted only after the server's welcome has been handled
 * on the main thread.
 */
#include "platform/realtime/websocket_realtime_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <map>
#include <thread>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/realtime/core/room_wire.h"

namespace realtime {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Adds nothing to the wire request, so `wire::Encode` takes it through its base.
struct WebSocketRealtimeClient::Request : wire::Request {};

// The I/O thread's side: the socket and its queue. Everything here but the
// constructor, `Post` and the destructor runs on that thread.
//
// Each operation under way holds a work token of the engine's scheduler,
// from the main thread's send until its answer ("done" or "error") is
// posted back, and the connection one until its welcome, denial or failure
// is; so the engine's idle signal means every answer due has been posted.
struct WebSocketRealtimeClient::Io {
  using WorkToken = engine::Scheduler::WorkToken;
  // Each runs on the I/O thread and hands what came to the main thread.
  std::function<void(uint64_t generation, wire::ServerMessage message)> onMessage;
  std::function<void(uint64_t generation)> onClosed;

  asio::io_context context;
  // Keeps `context.run()` from returning while there is no socket work, such as before the first
  // connection. `Shutdown` gives it up.
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  tcp::resolver resolver{context};
  std::unique_ptr<websocket::stream<beast::tcp_stream>> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> outbox;
  // The main thread's number for the current connection, set by `Open`. `Cut` and `Goodbye` raise
  // it, which makes the handlers of the old stream return early.
  uint64_t generation = 0;
  bool open = false;
  bool writing = false;
  // A failed read and a failed write can both report the same end; this lets only the first one
  // through to the main thread.
  bool closedTold = false;
  // The connection has ended: what is queued now would wait for an answer
  // that never comes.
  bool closed = false;
  bool shuttingDown = false;
  WorkToken connecting;
  // Keyed by sequence number. Erasing an entry destroys its token, which ends that piece of work.
  std::map<uint64_t, WorkToken> pending;
  std::thread thread;

  void Start() {
    thread = std::thread([this] { context.run(); });
  }

  // Any thread; the step may hold what cannot be copied (a work token).
  template <typename Step>
  void Post(Step step) {
    asio::post(context, std::move(step));
  }

  // Resolves, connects, shakes hands and then starts reading, each step begun by the handler of
  // the one before. The hello is the first entry of the outbox, so it goes out ahead of any
  // operation.
  void Open(uint64_t gen, std::string host, std::string port, std::string hello, WorkToken token) {
    Cut();
    generation = gen;
    connecting = std::move(token);
    closedTold = false;
    closed = false;
    outbox.clear();
    outbox.push_back(std::move(hello));
    ws = std::make_unique<websocket::stream<beast::tcp_stream>>(context);
    resolver.async_resolve(host, port, [this, gen, host, port](beast::error_code ec, tcp::resolver::results_type found) {
      // Checked in each handler, because a cut may have come while the step was under way: the
      // number has then moved on and `ws` may be empty or belong to a newer connection.
      if (gen != generation || !ws) return;
      if (ec) return Closed(gen);
      // Ten seconds for the TCP connect. The limit is lifted again before the handshake, since the
      // WebSocket stream has timeouts of its own and the two must not both run.
      beast::get_lowest_layer(*ws).expires_after(std::chrono::seconds(10));
      beast::get_lowest_layer(*ws).async_connect(found, [this, gen, host, port](beast::error_code ec,
                                                                                 const tcp::endpoint&) {
        if (gen != generation || !ws) return;
        if (ec) return Closed(gen);
        beast::error_code ignored;
        // Sends small messages at once without gathering them. A failure here costs only delay, so
        // it is ignored.
        beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true), ignored);
        beast::get_lowest_layer(*ws).expires_never();
        ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        // A longer message makes the read fail, which ends the connection through `Closed`.
        ws->read_message_max(wire::kMaxMessageBytes);
        ws->async_handshake(host + ":" + port, std::string(wire::kRoomsPath), [this, gen](beast::error_code ec) {
          if (gen != generation || !ws) return;
          if (ec) return Closed(gen);
          open = true;
          Read(gen);
          if (!writing && !outbox.empty()) Write(gen);
        });
      });
    });
  }

  void Queue(uint64_t gen, std::string text, uint64_t seq, WorkToken token) {
    // Sent before the main thread heard the connection end: it is dropped,
    // and its token with it, as the end itself is already on its way.
    if (gen != generation || !ws || closed) return;
    pending.emplace(seq, std::move(token));
    outbox.push_back(std::move(text));
    // Before the handshake is done the text just waits in the outbox. While a write is running,
    // its handler goes on to the next entry, so no second write may be started here.
    if (open && !writing) Write(gen);
  }

  // Needs a non-empty outbox and no other write under way, as a Beast stream allows one at a time.
  // The handler chains to the next entry until the outbox is empty.
  void Write(uint64_t gen) {
    writing = true;
    ws->text(true);
    ws->async_write(asio::buffer(outbox.front()), [this, gen](beast::error_code ec, size_t) {
      // Must come before `writing` is touched: for a stale handler that flag already belongs to
      // the next connection, which may have a write of its own running.
      if (gen != generation) return;
      writing = false;
      if (ec) return Closed(gen);
      // Popped only now, as the write reads the string's bytes in place and does not copy them.
      outbox.pop_front();
      if (!outbox.empty()) Write(gen);
    });
  }

  void Read(uint64_t gen) {
    ws->async_read(buffer, [this, gen](beast::error_code ec, size_t) {
      if (gen != generation) return;
      if (ec) return Closed(gen);
      const std::string text = beast::buffers_to_string(buffer.data());
      // `async_read` appends to the buffer, so without this the next text would begin with the
      // previous message.
      buffer.consume(buffer.size());
      Deliver(gen, text);
      Read(gen);
    });
  }

  void Deliver(uint64_t gen, const std::string& text) {
    wire::ServerMessage message;
    try {
      message = wire::DecodeServerMessage(text);
    } catch (const wire::WireError& why) {
      engine::Log::Warning(engine::Log::Line("Realtime: a message of the rooms server is dropped: ", why.what()));
      return;
    }
    using Kind = wire::ServerMessage::Kind;
    // Read out before the message is moved away; both are needed afterwards to find the token to
    // release.
    const Kind kind = message.kind;
    const uint64_t seq = message.seq;
    if (onMessage) onMessage(gen, std::move(message));
    // Posted: the work it answers is over.
    if (kind == Kind::kWelcome || kind == Kind::kDenied) connecting.Release();
    if (kind == Kind::kDone || kind == Kind::kError) pending.erase(seq);
  }

  void Closed(uint64_t gen) {
    open = false;
    closed = true;
    if (!closedTold && !shuttingDown) {
      closedTold = true;
      // Posts the end to the main thread before the tokens go. The other way round, the engine
      // could look idle with the news not yet posted.
      if (onClosed) onClosed(gen);
    }
    ReleaseAll();
  }

  void ReleaseAll() {
    connecting.Release();
    pending.clear();
  }

  // Ends the connection with a goodbye the server reads as a leave.
  void Goodbye() {
    // Before the handshake is complete there is no WebSocket session to close politely, so the
    // attempt is simply cut.
    if (!ws || !open) return Cut();
    ++generation;  // nothing more of it reaches the game
    open = false;
    ReleaseAll();
    // The closing handshake finishes later, so its handler shares ownership and keeps the stream
    // alive until then. `ws` is free for the next connection meanwhile.
    auto stream = std::shared_ptr<websocket::stream<beast::tcp_stream>>(std::move(ws));
    stream->async_close(websocket::close_code::normal, [stream](beast::error_code) {});
  }

  // Ends the connection at once, with no goodbye.
  void Cut() {
    ++generation;
    open = false;
    // Reset here because the handler of an interrupted write returns before doing so; left set, it
    // would keep the next connection from ever writing.
    writing = false;
    resolver.cancel();
    if (ws) {
      beast::error_code ignored;
      beast::get_lowest_layer(*ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(*ws).socket().close(ignored);
      // The stream's handlers still to run hold no reference to it: keep
      // it until the context is done with them.
      retired.push_back(std::move(ws));
    }
    buffer.consume(buffer.size());
    ReleaseAll();
  }

  // Called from the main thread. The cut is posted before the work guard is dropped, so `run()`
  // cannot return without carrying it out; the join then waits until the remaining handlers have
  // run.
  void Shutdown() {
    Post([this] {
      shuttingDown = true;
      Cut();
    });
    work.reset();
    if (thread.joinable()) thread.join();
  }

  // Gains a stream at each `Cut` that finds one and is freed with the Io. Declared after
  // `context`, so the streams are destroyed before the context they use.
  std::vector<std::unique_ptr<websocket::stream<beast::tcp_stream>>> retired;
};

// Accepts plain http on the loopback host only and gives none for the rest. After the scheme,
// "localhost:8080/" loses its slash and gives host "localhost" and port "8080"; "localhost" alone
// gives port "80".
std::optional<WebSocketRealtimeClient::Endpoint> WebSocketRealtimeClient::RoomsEndpoint(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  if (!url.starts_with("http://")) return std::nullopt;
  url.remove_prefix(7);
  std::string_view host;
  std::string_view port;
  // Handled apart because the address itself contains colons. The brackets are dropped, as the
  // resolver takes the bare form.
  if (url.starts_with("[::1]")) {
    host = "::1";
    url.remove_prefix(5);
  } else {
    const size_t colon = url.find(':');
    host = url.substr(0, colon);
    // Keeps the colon in front, so the check below can tell a port from other text.
    url = colon == std::string_view::npos ? std::string_view() : url.substr(colon);
  }
  if (host != "127.0.0.1" && host != "localhost" && host != "::1") return std::nullopt;
  if (url.empty()) {
    port = "80";
  } else {
    if (url[0] != ':') return std::nullopt;
    port = url.substr(1);
    // One to five digits and nothing more, so a path after the port, as in "80/x", is refused
    // here.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
  }
  return Endpoint{std::string(host), std::string(port)};
}

WebSocketRealtimeClient::WebSocketRealtimeClient(engine::Engine& engine, std::string serverUrl, TicketSource tickets)
    : engine_(engine), endpoint_(RoomsEndpoint(serverUrl)), tickets_(std::move(tickets)), io_(std::make_shared<Io>()) {
  engine::Scheduler* scheduler = &engine.scheduler();
  // Shared with the posted steps, so it can still be read after the client is gone. It is tested
  // on the main thread before `this` is used.
  std::shared_ptr<bool> alive = alive_;
  io_->onMessage = [this, scheduler, alive](uint64_t generation, wire::ServerMessage message) {
    scheduler->Post([this, alive, generation, message = std::move(message)] {
      if (*alive) OnMessage(generation, message);
    });
  };
  io_->onClosed = [this, scheduler, alive](uint64_t generation) {
    scheduler->Post([this, alive, generation] {
      if (*alive) OnClosed(generation);
    });
  };
  // Started last: the thread reads both callbacks without a lock, so they must be in place before
  // it runs.
  io_->Start();
}

WebSocketRealtimeClient::~WebSocketRealtimeClient() {
  *alive_ = false;
  // Steps already in the scheduler now find the flag false. Joining the I/O thread before the
  // members go also keeps valid the plain `io` pointers held by its posted work.
  io_->Shutdown();
}

bool WebSocketRealtimeClient::ConnectUsingSettings() {
  if (state_ != State::kDisconnected) return false;
  state_ = State::kConnecting;
  const uint64_t generation = ++generation_;
  if (!endpoint_ || knobs_.offline() || knobs_.TakeNextFailure()) {
    if (!endpoint_) engine::Log::Warning("Realtime: the rooms are served only on this machine (http://127.0.0.1)");
    std::shared_ptr<bool> alive = alive_;
    // Posted even though the outcome is known, so the listener is never called from inside
    // `ConnectUsingSettings`.
    engine_.scheduler().Post([this, alive, generation] {
      if (*alive && generation == generation_) Lost(DisconnectCause::kServerUnreachable);
    });
    return true;
  }
  wire::Request hello;
  hello.op = wire::Request::Op::kHello;
  hello.ticket = tickets_ ? tickets_() : std::string();
  // The token given with the auth values serves when there is no ticket source or it returns
  // nothing.
  if (hello.ticket.empty()) hello.ticket = auth_.token;
  hello.nickName = nickName_;
  io_->Post([io = io_.get(), generation, host = endpoint_->host, port = endpoint_->port, text = wire::Encode(hello),
             token = engine_.scheduler().BeginWork()]() mutable {
    io->Open(generation, host, port, std::move(text), std::move(token));
  });
  return true;
}

// Clears only the main thread's view. Each caller also raises `generation_` and posts the end of
// the socket.
void WebSocketRealtimeClient::Reset() {
  state_ = State::kDisconnected;
  inLobby_ = false;
  room_.reset();
  actor_ = 0;
}

void WebSocketRealtimeClient::Lost(DisconnectCause cause) {
  Reset();
  ++generation_;
  // Posted because the socket belongs to the I/O thread. If the listener connects again from the
  // callback below, its `Open` is queued behind this cut and so is not undone by it.
  io_->Post([io = io_.get()] { io->Cut(); });
  if (listener_) listener_->OnDisconnected(cause);
}

// The state is cleared at once, while the listener hears in a later scheduler step. Connecting
// again before that step raises the number and the notice is dropped.
void WebSocketRealtimeClient::Disconnect() {
  if (state_ == State::kDisconnected) return;
  Reset();
  const uint64_t generation = ++generation_;
  io_->Post([io = io_.get()] { io->Goodbye(); });
  std::shared_ptr<bool> alive = alive_;
  engine_.scheduler().Post([this, alive, generation] {
    if (*alive && generation == generation_ && listener_) {
      listener_->OnDisconnected(DisconnectCause::kDisconnectByClientLogic);
    }
  });
}

void WebSocketRealtimeClient::Drop() {
  if (state_ == State::kDisconnected) return;
  Reset();
  const uint64_t generation = ++generation_;
  // A cut where `Disconnect` says goodbye: the server gets no closing handshake, and the listener
  // is told of a timeout.
  io_->Post([io = io_.get()] { io->Cut(); });
  std::shared_ptr<bool> alive = alive_;
  engine_.scheduler().Post([this, alive, generation] {
    if (*alive && generation == generation_ && listener_) listener_->OnDisconnected(DisconnectCause::kServerTimeout);
  });
}

void WebSocketRealtimeClient::Send(Request request) {
  if (state_ != State::kConnected) {
    engine::Log::Warning("Realtime: an operation without a connection is dropped");
    return;
  }
  // Set before encoding, since the same number goes into the text and keys the token that the
  // server's answer releases.
  request.seq = nextSeq_++;
  io_->Post([io = io_.get(), generation = generation_, seq = request.seq, text = wire::Encode(request),
             token = engine_.scheduler().BeginWork()]() mutable {
    io->Queue(generation, std::move(text), seq, std::move(token));
  });
}

void WebSocketRealtimeClient::JoinLobby(const TypedLobby& lobby) {
  if (state_ != State::kConnected) return;
  // One lobby per game: the name only says which the game means.
  (void)lobby;
  const uint64_t generation = generation_;
  std::shared_ptr<bool> alive = alive_;
  // Nothing is sent to the server. Posting makes the callback come after this method has returned,
  // as other answers do.
  engine_.scheduler().Post([this, alive, generation] {
    if (!*alive || generation != generation_) return;
    inLobby_ = true;
    if (listener_) listener_->OnJoinedLobby();
  });
}

void WebSocketRealtimeClient::GetCustomRoomList(const TypedLobby& lobby, const std::string& sqlFilter) {
  Request request;
  request.op = wire::Request::Op::kList;
  request.lobby = lobby.name;
  request.filter = sqlFilter;
  Send(std::move(request));
}

void WebSocketRealtimeClient::CreateRoom(const std::string& name, const RoomOptions& options, const TypedLobby& lobby) {
  Request request;
  request.op = wire::Request::Op::kCreate;
  request.name = name;
  request.options = options;
  request.lobby = lobby.name;
  Send(std::move(request));
}

void WebSocketRealtimeClient::JoinRoom(const std::string& name) {
  Request request;
  request.op = wire::Request::Op::kJoin;
  request.name = name;
  Send(std::move(request));
}

void WebSocketRealtimeClient::LeaveRoom(bool /*becomeInactive*/) {
  Request request;
  request.op = wire::Request::Op::kLeave;
  Send(std::move(request));
}

void WebSocketRealtimeClient::SetRoomOpen(bool open) {
  Request request;
  request.op = wire::Request::Op::kFlags;
  // The other two flags stay empty, which leaves them unchanged in the room.
  request.open = open;
  Send(std::move(request));
}

void WebSocketRealtimeClient::SetRoomVisible(bool visible) {
  Request request;
  request.op = wire::Request::Op::kFlags;
  request.visible = visible;
  Send(std::move(request));
}

void WebSocketRealtimeClient::SetEmptyRoomTtl(int milliseconds) {
  Request request;
  request.op = wire::Request::Op::kFlags;
  request.emptyRoomTtlMs = milliseconds;
  Send(std::move(request));
}

void WebSocketRealtimeClient::CloseConnection(int actorNumber) {
  Request request;
  request.op = wire::Request::Op::kClose;
  request.actor = actorNumber;
  Send(std::move(request));
}

void WebSocketRealtimeClient::DestroyAll() {
  Request request;
  request.op = wire::Request::Op::kDestroyAll;
  Send(std::move(request));
}

// Nothing reaches the listener when it is answered. Its use is the work token, which keeps the
// engine from going idle until the server has replied.
void WebSocketRealtimeClient::Ping() {
  Request request;
  request.op = wire::Request::Op::kPing;
  Send(std::move(request));
}

void WebSocketRealtimeClient::Rpc(int viewId, const std::string& method, RpcTarget target, std::vector<Value> args) {
  // Decided before the send. With any target but kAllBuffered, this call runs nothing on this
  // device.
  const bool runHere = target == RpcTarget::kAllBuffered && InRoom() && listener_;
  Request request;
  request.op = wire::Request::Op::kRpc;
  request.viewId = viewId;
  request.method = method;
  request.target = target;
  // Copied only when the local run below still needs the values.
  request.args = runHere ? args : std::move(args);
  // Sent before this device's copy runs: what that copy asks of the room
  // (leaving it, closing it) comes after the call itself.
  Send(std::move(request));
  if (runHere) {
    // This device's copy runs at once, stamped as the room would stamp it.
    listener_->OnRpc(RpcMessage{viewId, method, actor_, std::move(args)});
  }
}

void WebSocketRealtimeClient::OnClosed(uint64_t generation) {
  if (generation != generation_ || state_ == State::kDisconnected) return;
  // The I/O side reports an end without a cause, so the state decides: before the welcome the
  // server counts as unreachable, after it the connection as lost.
  Lost(state_ == State::kConnecting ? DisconnectCause::kServerUnreachable : DisconnectCause::kServerTimeout);
}

void WebSocketRealtimeClient::OnMessage(uint64_t generation, const wire::ServerMessage& message) {
  // A message may have been posted just before the game disconnected; the number or the state
  // stops it here.
  if (generation != generation_ || state_ == State::kDisconnected) return;
  using Kind = wire::ServerMessage::Kind;
  switch (message.kind) {
    case Kind::kWelcome:
      if (state_ != State::kConnecting) return;
      state_ = State::kConnected;
      userId_ = message.userId;
      if (listener_) listener_->OnConnectedToMaster();
      return;
    // `Lost` raises the connection number, so the server's own close that follows is not reported
    // a second time.
    case Kind::kDenied: Lost(DisconnectCause::kInvalidAuthentication); return;
    // Its work token was already released on the I/O thread, and the events came before it.
    case Kind::kDone: return;
    case Kind::kError:
      engine::Log::Warning(engine::Log::Line("Realtime: the rooms server refused a message: ", message.message));
      // The wire error carries only text, so each one is reported under the same code.
      if (listener_) listener_->OnOperationRefused(ReturnCode::kInvalidOperation, message.message);
      return;
    case Kind::kEvent: break;
  }
  if (state_ != State::kConnected) return;
  ApplyEvent(message.event);
}

}  // namespace realtime
