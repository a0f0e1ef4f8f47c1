/*
 * Serves one WebSocket peer of the rooms, from the handshake to the end of the connection. A read
 * loop decodes each text message: the first must be a hello whose ticket the core resolves to a
 * player, who is then attached to the hub; later ones become hub operations under the state's
 * mutex. Events come back through a sink that may run on another connection's thread, so it posts
 * its text to this session's strand, where an outbox writes one text at a time. After the
 * handshake, a failed read is what ends the session and detaches the player.
 */
#include "rooms/room_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <string>
#include <utility>

#include "platform/realtime/core/room_wire.h"
#include "rooms/room_state.h"

namespace server::rooms {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace wire = realtime::wire;
using tcp = asio::ip::tcp;
using State = RoomService::State;

// One player's connection. Every handler runs on the socket's strand; the
// hub reaches it only by posting there.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<State> state, http::request<http::string_body> upgrade)
      : ws_(std::move(socket)), state_(std::move(state)), upgrade_(std::move(upgrade)) {
    ++state_->connections;
  }
  ~Session() { --state_->connections; }

  void Run() { asio::dispatch(ws_.get_executor(), beast::bind_front_handler(&Session::Open, shared_from_this())); }

 private:
  void Open() {
    beast::get_lowest_layer(ws_).expires_never();
    // Room messages are small and answered at once: no waiting to batch them.
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    // Pings at half of it: a peer that went without a word is found.
    timeouts.idle_timeout = std::chrono::seconds(60);
    // Without pings a player who is merely quiet for 60 seconds would be cut too; a pong counts as
    // activity.
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "perchline-server"); }));
    ws_.read_message_max(wire::kMaxMessageBytes);
    // The upgrade request was already read off the socket, so it is passed in rather than read
    // here.
    ws_.async_accept(upgrade_, beast::bind_front_handler(&Session::OnAccept, shared_from_this()));
  }

  void OnAccept(beast::error_code ec) {
    if (ec) return;
    Read();
  }

  void Read() { ws_.async_read(buffer_, beast::bind_front_handler(&Session::OnRead, shared_from_this())); }

  void OnRead(beast::error_code ec, size_t) {
    if (ec) return Gone();
    // A closing session goes on reading but ignores what it gets, since only a failed read leads
    // to Gone.
    if (!closing_) {
      if (!ws_.got_text()) {
        Refuse(0, "not a text message");
      } else {
        Handle(beast::buffers_to_string(buffer_.data()));
      }
    }
    // async_read appends, so a leftover would run into the next message.
    buffer_.consume(buffer_.size());
    Read();
  }

  void Handle(const std::string& text) {
    uint64_t seq = 0;
    wire::Request request;
    try {
      // On a throw, seq holds whatever number the decoder had stored, so the refusal can name the
      // request; otherwise 0.
      request = wire::DecodeRequest(text, &seq);
    } catch (const wire::WireError& why) {
      Refuse(seq, why.what());
      if (!client_) CloseAfterWrites();
      return;
    }
    using Op = wire::Request::Op;
    if (!client_) {
      if (request.op != Op::kHello) {
        Refuse(seq, "the first message is the hello");
        return CloseAfterWrites();
      }
      return Hello(request);
    }
    if (request.op == Op::kHello) return Refuse(seq, "already greeted");
    {
      std::lock_guard lock(state_->mutex);
      if (state_->stopped) return;
      realtime::RoomHub& hub = state_->hub;
      switch (request.op) {
        case Op::kList: hub.ListRooms(client_, request.lobby, request.filter); break;
        case Op::kCreate: hub.CreateRoom(client_, request.name, request.options, request.lobby); break;
        case Op::kJoin: hub.JoinRoom(client_, request.name); break;
        case Op::kLeave: hub.LeaveRoom(client_); break;
        case Op::kFlags: hub.SetRoomFlags(client_, request.open, request.visible, request.emptyRoomTtlMs); break;
        case Op::kClose: hub.CloseConnection(client_, request.actor); break;
        case Op::kDestroyAll: hub.DestroyAll(client_); break;
        case Op::kRpc:
          hub.Rpc(client_, request.viewId, request.method, request.target, std::move(request.args));
          break;
        case Op::kHello:
        // A ping touches no room; the done message below is its answer.
        case Op::kPing: break;
      }
    }
    // After every event the operation caused: they were posted first.
    wire::ServerMessage done;
    done.kind = wire::ServerMessage::Kind::kDone;
    done.seq = seq;
    // Posted, not sent: a direct Send would overtake events still waiting on the strand.
    Post(wire::Encode(done), false);
  }

  void Hello(const wire::Request& request) {
    // Asked before the hub's lock is taken, so other connections' operations do not wait on the
    // core.
    const std::string userId = state_->core->PlayerOf(request.ticket);
    wire::ServerMessage answer;
    if (userId.empty()) {
      state_->Write("rooms: a connection offered no valid session");
      answer.kind = wire::ServerMessage::Kind::kDenied;
      Send(wire::Encode(answer));
      return CloseAfterWrites();
    }
    // The hub, part of the state, stores the sink. A shared pointer to the state would make it own
    // itself, and one to the session would keep a dead connection alive.
    std::weak_ptr<Session> weak = weak_from_this();
    State* state = state_.get();
    {
      std::lock_guard lock(state_->mutex);
      if (state_->stopped) return;
      // Called under the hub's lock, from whichever connection's operation
      // caused the event.
      client_ = state_->hub.Attach(userId, [weak, state](const realtime::Event& event) {
        if (state->stopped) return;
        std::shared_ptr<Session> self = weak.lock();
        if (!self) return;
        wire::ServerMessage message;
        message.kind = wire::ServerMessage::Kind::kEvent;
        message.event = event;
        self->Post(wire::Encode(message), event.kind == realtime::Event::Kind::kClosedByMaster);
      });
    }
    userId_ = userId;
    answer.kind = wire::ServerMessage::Kind::kWelcome;
    answer.userId = userId;
    // Sent directly while this handler holds the strand, so the welcome goes out before any event
    // posted since Attach.
    Send(wire::Encode(answer));
  }

  void Refuse(uint64_t seq, const std::string& why) {
    state_->Write("rooms: refused a message" + (userId_.empty() ? std::string() : " of " + userId_) + ": " + why);
    wire::ServerMessage error;
    error.kind = wire::ServerMessage::Kind::kError;
    error.seq = seq;
    error.message = why;
    Send(wire::Encode(error));
  }

  // Any thread.
  void Post(std::string text, bool thenClose) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text), thenClose]() mutable {
      self->Send(std::move(text));
      if (thenClose) self->CloseAfterWrites();
    });
  }

  void Send(std::string text) {
    if (closed_ || closeSent_ || dropped_) return;
    // With the default limit of 8388608, 8388000 waiting plus 600 is queued (8388600); 100 more
    // would make 8388700, so the connection is dropped.
    if (waiting_ + text.size() > state_->outboxLimit) return Drop();
    waiting_ += text.size();
    outbox_.push_back(std::move(text));
    if (!writing_) Write();
  }

  // A peer that stopped reading would have the server keep every message
  // the room sends it; past the limit its connection is cut, and the room
  // hears it leave as from any lost connection.
  void Drop() {
    state_->Write("rooms: dropped a connection that stopped reading" +
                  (userId_.empty() ? std::string() : " (" + userId_ + ")") + ", " + std::to_string(waiting_) +
                  " bytes waiting");
    dropped_ = true;
    outbox_.clear();
    waiting_ = 0;
    beast::error_code ignored;
    // This fails the read, and through it Gone detaches the player from the hub.
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  void Write() {
    writing_ = true;
    ws_.text(true);
    // The write keeps only a pointer to the text. A deque's push_back leaves earlier elements in
    // place, so Send may add more meanwhile.
    ws_.async_write(asio::buffer(outbox_.front()), beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
  }

  void OnWrite(beast::error_code ec, size_t) {
    writing_ = false;
    if (ec) return;  // the read ends too
    waiting_ -= outbox_.front().size();
    outbox_.pop_front();
    if (!outbox_.empty()) return Write();
    if (closing_) Close();
  }

  // Lets the peer get what is queued, such as the reason for a refusal, before the close; with a
  // write under way, OnWrite closes once the outbox is empty.
  void CloseAfterWrites() {
    closing_ = true;
    if (!writing_ && outbox_.empty()) Close();
  }

  void Close() {
    // One close only; from then on Send discards its texts, as no message may follow a close
    // frame.
    if (closeSent_ || closed_) return;
    closeSent_ = true;
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
  }

  // The connection ended, whichever side ended it.
  void Gone() {
    if (closed_) return;
    closed_ = true;
    outbox_.clear();
    waiting_ = 0;
    if (client_) {
      std::lock_guard lock(state_->mutex);
      if (!state_->stopped) state_->hub.Detach(client_);
    }
    client_ = 0;
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::shared_ptr<State> state_;
  http::request<http::string_body> upgrade_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  // Bytes in the outbox, the one being written included.
  size_t waiting_ = 0;
  bool writing_ = false;
  bool dropped_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool closed_ = false;
  // 0 until the hello holds.
  realtime::RoomHub::ClientId client_ = 0;
  std::string userId_;
};

}  // namespace

void AcceptRoomConnection(RoomService& service, tcp::socket socket, http::request<http::string_body> upgrade) {
  // Nothing here keeps the session: its pending handlers hold the shared pointers, and it goes
  // with the last of them.
  std::make_shared<Session>(std::move(socket), service.state(), std::move(upgrade))->Run();
}

}  // namespace server::rooms
