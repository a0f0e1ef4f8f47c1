/*
 * Keeps a Socket.IO connection going across two threads. The main thread owns the handlers, the
 * timers and the current generation, while the I/O thread runs Io, which resolves, connects,
 * upgrades and reads frames. Requests go down as steps posted to the io_context; results come back
 * through the report function, which posts OnIncoming to the scheduler. Both directions carry the
 * generation, so results of a replaced attempt are dropped. A failed, timed-out or lost connection
 * goes to ScheduleReconnect, which leads back to Attempt after a delay.
 */
#include "platform/net/socket/socket_io_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/net/socket/socket_io_packet.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {
// Frames larger than this break the protocol (the server's own default cap).
constexpr size_t kMaxFrameBytes = 1'000'000;
}  // namespace

// The I/O thread's side. Everything but the constructor, `Post` and
// `Shutdown` runs on that thread. A connection answers to its generation:
// what an earlier one still does after a new one began is dropped here, and
// the main thread drops what was posted for it. A frame is decoded here
// once, and what the main thread needs of it is handed over decoded.
struct SocketIoClient::Io {
  using Report = std::function<void(uint64_t generation, Incoming what, SocketIoPacket packet)>;

  // One WebSocket, plain or over TLS.
  struct Connection {
    virtual ~Connection() = default;
    virtual void Start() = 0;
    virtual void Write(std::string text) = 0;
    virtual void Cut() = 0;
  };

  // Each handler holds the socket, so an ended one is freed once its last
  // handler has run.
  template <typename Stream>
  struct Socket final : Connection, std::enable_shared_from_this<Socket<Stream>> {
    // Takes ownership of `stream`. `gen` goes along with each frame and failure, so that Io can
    // tell whether this connection is still the current one.
    Socket(Io& io, uint64_t gen, Stream* stream) : io(io), gen(gen), ws(stream) {}
    Io& io;
    uint64_t gen;
    std::unique_ptr<Stream> ws;
    beast::flat_buffer buffer;
    // The front is the message being written. It stays in place until its write completes, because
    // async_write only refers to its bytes.
    std::deque<std::string> outbox;
    // A WebSocket stream allows one write at a time, so Write leaves the sending to the running
    // one.
    bool writing = false;
    bool handshaken = false;
    // Set by Cut. Operations aborted by it still run their handlers, which return on seeing this.
    bool ended = false;

    // Each step starts the next from its handler: resolve, connect, Secure, Upgrade, then the Read
    // loop. The first error goes to Fail instead.
    void Start() override {
      io.resolver.async_resolve(
          io.address.host, io.address.port,
          [this, self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type found) {
            if (ended) return;
            if (ec) return Fail();
            beast::get_lowest_layer(*ws).async_connect(
                found, [this, self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                  if (ended) return;
                  if (ec) return Fail();
                  beast::error_code ignored;
                  // Small frames go out without waiting to be merged. An error is ignored since it
                  // costs only latency.
                  beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true), ignored);
                  Secure();
                });
          });
    }

    void Secure() {
      if constexpr (std::is_same_v<Stream, websocket::stream<ssl::stream<beast::tcp_stream>>>) {
        // The name is sent for the server to pick its certificate, and the
        // certificate must name this host.
        if (!SSL_set_tlsext_host_name(ws->next_layer().native_handle(), io.address.host.c_str())) return Fail();
        // Has to be in place before the handshake, which is when the certificate is checked.
        ws->next_layer().set_verify_callback(ssl::host_name_verification(io.address.host));
        ws->next_layer().async_handshake(ssl::stream_base::client,
                                         [this, self = this->shared_from_this()](beast::error_code ec) {
                                           if (ended) return;
                                           if (ec) return Fail();
                                           Upgrade();
                                         });
      } else {
        Upgrade();
      }
    }

    void Upgrade() {
      // The websocket layer manages time-outs itself, so the TCP stream's own timer must be off.
      beast::get_lowest_layer(*ws).expires_never();
      // The attempt's own time-out (Options::timeoutSeconds) is kept by the
      // main thread; the server's pings tell whether a joined one still lives.
      websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
      timeouts.handshake_timeout = websocket::stream_base::none();
      ws->set_option(timeouts);
      ws->read_message_max(kMaxFrameBytes);
      const std::string host = io.address.host + ":" + io.address.port;
      ws->async_handshake(host, io.address.Target(), [this, self = this->shared_from_this()](beast::error_code ec) {
        if (ended) return;
        if (ec) return Fail();
        handshaken = true;
        Read();
      });
    }

    // The next read starts only after OnFrame has returned true, so one read is pending at a time
    // and frames are handled in the order they came.
    void Read() {
      ws->async_read(buffer, [this, self = this->shared_from_this()](beast::error_code ec, size_t) {
        if (ended) return;
        if (ec) return Fail();
        const std::string text = beast::buffers_to_string(buffer.data());
        // async_read appends to the buffer; without this the next message would begin with the old
        // one.
        buffer.consume(buffer.size());
        if (!io.OnFrame(gen, *this, text)) return;
        Read();
      });
    }

    // Before the handshake is done, or while a write is running, a message is only queued.
    void Write(std::string text) override {
      if (ended) return;
      outbox.push_back(std::move(text));
      if (handshaken && !writing) Flush();
    }

    // Needs a non-empty outbox and no write under way. Its handler calls it again until the outbox
    // is empty.
    void Flush() {
      writing = true;
      ws->text(true);
      ws->async_write(asio::buffer(outbox.front()),
                      [this, self = this->shared_from_this()](beast::error_code ec, size_t) {
                        writing = false;
                        if (ended) return;
                        if (ec) return Fail();
                        outbox.pop_front();
                        if (!outbox.empty()) Flush();
                      });
    }

    void Fail() {
      if (ended) return;
      io.Ended(gen);
    }

    // `ended` is set before the socket closes, so the aborted handlers do not report a failure.
    // The socket is closed without a WebSocket close frame.
    void Cut() override {
      ended = true;
      beast::error_code ignored;
      beast::get_lowest_layer(*ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(*ws).socket().close(ignored);
    }
  };

  // A wss server must present a certificate that leads to an authority in OpenSSL's default paths;
  // any other fails the handshake.
  Io(SocketAddress address, Report report) : address(std::move(address)), report(std::move(report)) {
    tls.set_verify_mode(ssl::verify_peer);
    tls.set_default_verify_paths();
  }

  SocketAddress address;
  Report report;
  asio::io_context context;
  // Keeps run() from returning while no operation is pending, as between two attempts. Shutdown
  // resets it to let the thread finish.
  asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
  ssl::context tls{ssl::context::tls_client};
  tcp::resolver resolver{context};
  // The current connection, null when there is none. Pending handlers may keep a cut one in memory
  // a little longer.
  std::shared_ptr<Connection> live;
  uint64_t generation = 0;
  // True from the server's answer to our connect until the cut. It decides whether an end is
  // reported as kLost or as kFailed.
  bool joined = false;
  engine::Scheduler::WorkToken connecting;
  std::thread thread;

  void Start() {
    thread = std::thread([this] { context.run(); });
  }

  // The main thread's way to this side: the step runs on the I/O thread and never inside this
  // call.
  template <typename Step>
  void Post(Step step) {
    asio::post(context, std::move(step));
  }

  // The old connection is cut before the new token is stored, because Cut releases whatever token
  // `connecting` holds.
  void Open(uint64_t gen, engine::Scheduler::WorkToken token) {
    Cut();
    generation = gen;
    joined = false;
    connecting = std::move(token);
    if (address.secure) {
      using Stream = websocket::stream<ssl::stream<beast::tcp_stream>>;
      live = std::make_shared<Socket<Stream>>(*this, gen, new Stream(context, tls));
    } else {
      using Stream = websocket::stream<beast::tcp_stream>;
      live = std::make_shared<Socket<Stream>>(*this, gen, new Stream(context));
    }
    live->Start();
  }

  // A message meant for a connection that has since ended or been replaced is dropped.
  void Write(uint64_t gen, std::string text) {
    if (gen == generation && live) live->Write(std::move(text));
  }

  // False when the frame ended the connection.
  bool OnFrame(uint64_t gen, Connection& connection, std::string_view text) {
    std::optional<SocketIoPacket> packet = SocketIoPacket::Decode(text);
    if (!packet) {
      engine::Log::Warning("Socket: a frame that breaks the protocol ends the connection");
      Ended(gen);
      return false;
    }
    using Kind = SocketIoPacket::Kind;
    switch (packet->kind) {
      case Kind::kOpen:
        // The open frame alone does not count as joined; the server must first answer this connect
        // request.
        connection.Write(SocketIoPacket::EncodeConnect());
        return true;
      case Kind::kPing:
        connection.Write(SocketIoPacket::EncodePong());
        return true;
      case Kind::kPong:
      case Kind::kNoop:
        return true;
      case Kind::kConnect:
        // A repeated connect answer is ignored, so a connection reports kJoined once.
        if (!joined) {
          joined = true;
          report(gen, Incoming::kJoined, {});
          // Released after the report, so the join is already posted when the attempt's token
          // goes.
          connecting.Release();
        }
        return true;
      case Kind::kClose:
      case Kind::kDisconnect:
      case Kind::kConnectError:
        Ended(gen);
        return false;
      case Kind::kEvent:
      case Kind::kAck:
        // Events and acknowledgements are valid only in a joined namespace; an earlier one ends
        // the attempt as failed.
        if (!joined) {
          Ended(gen);
          return false;
        }
        report(gen, Incoming::kFrame, std::move(*packet));
        return true;
    }
    return true;
  }

  // Reports before cutting, since Cut clears `joined`, which tells a loss from a failure. With
  // `live` reset, a second call does nothing, so a connection's end is reported once.
  void Ended(uint64_t gen) {
    if (gen != generation || !live) return;
    report(gen, joined ? Incoming::kLost : Incoming::kFailed, {});
    Cut();
  }

  // Reports nothing itself. It also runs with no connection, as on the first Open, and then has
  // only the resolver and the token to deal with.
  void Cut() {
    resolver.cancel();
    if (live) {
      live->Cut();
      live.reset();
    }
    joined = false;
    connecting.Release();
  }

  // Called from the main thread. The cut is posted first, then the guard goes, so run() returns
  // once the aborted handlers have run, and join waits for that.
  void Shutdown() {
    Post([this] { Cut(); });
    work.reset();
    if (thread.joinable()) thread.join();
  }
};

std::unique_ptr<SocketIoClient> SocketIoClient::Create(engine::Engine& engine, std::string_view address,
                                                       Options options) {
  std::optional<SocketAddress> parsed = SocketAddress::Parse(address);
  if (!parsed) {
    engine::Log::Warning(engine::Log::Line("Socket: no connection to a refused address \"", address, "\""));
    return nullptr;
  }
  // std::make_unique cannot reach the private constructor.
  return std::unique_ptr<SocketIoClient>(new SocketIoClient(engine, std::move(*parsed), options));
}

SocketIoClient::SocketIoClient(engine::Engine& engine, SocketAddress address, Options options)
    : engine_(engine), address_(std::move(address)), options_(options) {
  engine::Scheduler* scheduler = &engine.scheduler();
  std::shared_ptr<bool> alive = alive_;
  // Runs on the I/O thread and only posts. The posted step can outlive the client, so it shares
  // the `alive` flag and checks it on the main thread before touching `this`.
  io_ = std::make_shared<Io>(address_, [this, scheduler, alive](uint64_t generation, Incoming what,
                                                                  SocketIoPacket packet) {
    scheduler->Post([this, alive, generation, what, packet = std::move(packet)]() mutable {
      if (*alive) OnIncoming(generation, what, std::move(packet));
    });
  });
  io_->Start();
}

// Clearing the flag disarms steps already posted to the scheduler. Shutdown then blocks until the
// I/O thread has ended, so nothing there uses Io when it is freed.
SocketIoClient::~SocketIoClient() {
  *alive_ = false;
  timeout_.Cancel();
  retry_.Cancel();
  io_->Shutdown();
}

void SocketIoClient::On(const std::string& event, Handler handler) { handlers_[event].push_back(std::move(handler)); }

void SocketIoClient::Open() {
  // `opened_` stays true through losses and retries, so a call in the meantime does not start a
  // second attempt.
  if (opened_) return;
  opened_ = true;
  attempts_ = 0;
  Attempt();
}

void SocketIoClient::Attempt() {
  retry_.Cancel();
  const uint64_t generation = ++generation_;
  // The bare pointer holds because the destructor joins the I/O thread before `io_` is released.
  io_->Post([io = io_.get(), generation, token = engine_.scheduler().BeginWork()]() mutable {
    io->Open(generation, std::move(token));
  });
  timeout_.Cancel();
  std::shared_ptr<bool> alive = alive_;
  timeout_ = engine_.scheduler().After(
      options_.timeoutSeconds,
      [this, alive, generation] {
        if (!*alive || generation != generation_ || connected_) return;
        // Drops a join or failure the I/O thread may already have posted, so this attempt is not
        // counted twice.
        ++generation_;
        io_->Post([io = io_.get()] { io->Cut(); });
        Fire("connect_timeout", engine::OrderedJson::array());
        ScheduleReconnect();
      },
      engine::TimeKind::kReal);
}

void SocketIoClient::ScheduleReconnect() {
  // A handler fired just before may have called Close, which leaves `opened_` false.
  if (!opened_ || !options_.reconnection) {
    opened_ = false;
    return;
  }
  // With a limit of 3, three retries follow the first failure; then `opened_` falls and Open can
  // start afresh.
  if (options_.reconnectionAttempts > 0 && attempts_ >= options_.reconnectionAttempts) {
    opened_ = false;
    engine::Log::Warning("Socket: reconnection given up");
    return;
  }
  ++attempts_;
  double delay = options_.reconnectionDelaySeconds;
  // With the defaults of 1 and 5 seconds the delays are 1, 2, 4, then 8 cut to 5. The loop stops
  // at the bound, so a high count cannot make the delay overflow.
  for (int i = 1; i < attempts_ && delay < options_.reconnectionDelayMaxSeconds; ++i) delay *= 2;
  delay = std::min(delay, options_.reconnectionDelayMaxSeconds);
  static thread_local std::minstd_rand jitter{std::random_device{}()};
  // The factor lies between 0.8 and 1, so 5 seconds become 4 to 5.
  delay *= 1.0 - 0.2 * std::uniform_real_distribution<double>(0, 1)(jitter);
  Fire("reconnecting", engine::OrderedJson::array({attempts_}));
  std::shared_ptr<bool> alive = alive_;
  retry_ = engine_.scheduler().After(
      delay,
      [this, alive] {
        if (*alive && opened_ && !connected_) Attempt();
      },
      engine::TimeKind::kReal);
}

void SocketIoClient::Close() {
  opened_ = false;
  timeout_.Cancel();
  retry_.Cancel();
  ++generation_;
  io_->Post([io = io_.get()] { io->Cut(); });
  // The cut reports nothing back, so "disconnect" is fired from here.
  if (connected_) EndConnection();
}

// The state is cleared before the event fires, so a handler already sees the client as
// disconnected. Waiting acknowledgements are dropped uncalled.
void SocketIoClient::EndConnection() {
  connected_ = false;
  acks_.clear();
  Fire("disconnect", engine::OrderedJson::array());
}

void SocketIoClient::Emit(const std::string& event, const engine::OrderedJson& args, Handler ack) {
  if (!connected_) throw std::runtime_error("Socket: no connection to emit \"" + event + "\" on");
  std::optional<int64_t> id;
  if (ack) {
    // Ids go on counting across reconnections, so one is not reused for a later connection.
    id = nextAck_++;
    acks_.emplace(*id, std::move(ack));
  }
  // The text is encoded now, so `args` need not outlive the call. The captured generation keeps it
  // off a later connection.
  io_->Post([io = io_.get(), generation = generation_, text = SocketIoPacket::EncodeEvent(event, args, id)]() mutable {
    io->Write(generation, std::move(text));
  });
}

void SocketIoClient::Fire(const std::string& event, const engine::OrderedJson& args) {
  auto it = handlers_.find(event);
  if (it == handlers_.end()) return;
  // A handler may register more; those hear the next event.
  const std::vector<Handler> handlers = it->second;
  for (const Handler& handler : handlers) handler(args);
}

void SocketIoClient::OnIncoming(uint64_t generation, Incoming what, SocketIoPacket packet) {
  if (generation != generation_) return;
  switch (what) {
    case Incoming::kJoined: {
      timeout_.Cancel();
      // Read before the count is reset. A first join after two failed attempts has `attempts_` at
      // 2 but `everJoined_` false, so it fires "connect" alone.
      const bool again = everJoined_ && attempts_ > 0;
      attempts_ = 0;
      connected_ = true;
      everJoined_ = true;
      if (again) Fire("reconnect", engine::OrderedJson::array());
      Fire("connect", engine::OrderedJson::array());
      return;
    }
    case Incoming::kFailed:
      timeout_.Cancel();
      Fire("connect_error", engine::OrderedJson::array());
      ScheduleReconnect();
      return;
    case Incoming::kLost:
      EndConnection();
      ScheduleReconnect();
      return;
    case Incoming::kFrame:
      break;
  }
  if (packet.kind == SocketIoPacket::Kind::kAck) {
    // Decode refuses an acknowledgement without an id, so `ackId` has a value here.
    auto it = acks_.find(*packet.ackId);
    if (it == acks_.end()) return;
    // Taken out of the map before the call, because the handler may emit or close and so change
    // `acks_`.
    Handler ack = std::move(it->second);
    acks_.erase(it);
    ack(packet.data);
    return;
  }
  Fire(packet.event, packet.data);
}

}  // namespace net
