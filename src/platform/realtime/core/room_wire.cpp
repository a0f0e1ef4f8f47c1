/*
 * Translates requests and server messages to and from JSON text. Encoding builds an object and
 * dumps it; decoding parses the text and reads it through checked getters, which throw WireError
 * at the first field that is missing, of the wrong type or out of range. Operations and event
 * kinds travel as names from tables indexed by enum value. Each writer and its reader must agree
 * on keys and types, while keys the reader does not ask for are ignored.
 */
#include "platform/realtime/core/room_wire.h"

#include <limits>
#include <utility>

#include "platform/engine/data/json.h"

namespace realtime::wire {
namespace {

using engine::Json;

// Texts a game passes may hold bytes that are not UTF-8: they go out
// replaced, never as an exception.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Being marked as not returning lets ValueFrom end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& why) { throw WireError(why); }

// The reference points into the given object and lives only as long as it does. A key holding null
// counts as present and is refused by the type check that follows.
const Json& Field(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) Fail(std::string("missing \"") + key + "\"");
  return *it;
}

// Refuses anything that does not fit an int instead of letting it wrap: 3000000000 fails and does
// not turn negative. A number written as 2.0 is a float to the parser and fails too.
int AsInt(const Json& value, const char* what) {
  if (!value.is_number_integer()) Fail(std::string("\"") + what + "\" is not an integer");
  // The parser stores non-negative integers as unsigned. Reading such a value as signed first
  // could turn a huge one negative and past the range check.
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) Fail(std::string("\"") + what + "\" is out of range");
    return static_cast<int>(v);
  }
  const auto v = value.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    Fail(std::string("\"") + what + "\" is out of range");
  }
  return static_cast<int>(v);
}

int GetInt(const Json& object, const char* key) { return AsInt(Field(object, key), key); }

bool GetBool(const Json& object, const char* key) {
  const Json& value = Field(object, key);
  if (!value.is_boolean()) Fail(std::string("\"") + key + "\" is not a boolean");
  return value.get<bool>();
}

std::string GetString(const Json& object, const char* key) {
  const Json& value = Field(object, key);
  if (!value.is_string()) Fail(std::string("\"") + key + "\" is not a text");
  return value.get<std::string>();
}

const Json& GetObject(const Json& object, const char* key) {
  const Json& value = Field(object, key);
  if (!value.is_object()) Fail(std::string("\"") + key + "\" is not an object");
  return value;
}

const Json& GetArray(const Json& object, const char* key) {
  const Json& value = Field(object, key);
  if (!value.is_array()) Fail(std::string("\"") + key + "\" is not a list");
  return value;
}

// Keeps the full 64 bits, unlike the int fields. A value stored as signed passes if it is not
// negative; -1 and 1.5 fail.
uint64_t GetSeq(const Json& object) {
  const Json& value = Field(object, "seq");
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<int64_t>() >= 0)) {
    Fail("\"seq\" is not a whole number");
  }
  return value.get<uint64_t>();
}

Json Parse(std::string_view text) {
  // Without exceptions a syntax error gives a discarded value, so bad text ends in WireError like
  // every other decoding failure here.
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) Fail("not JSON");
  if (!json.is_object()) Fail("not a JSON object");
  return json;
}

Json ToJson(const std::map<std::string, int>& properties) {
  // An explicit object makes an empty map go out as {}. A default value would be null, which
  // PropertiesFrom refuses.
  Json out = Json::object();
  for (const auto& [key, value] : properties) out[key] = value;
  return out;
}

std::map<std::string, int> PropertiesFrom(const Json& object, const char* key) {
  const Json& json = GetObject(object, key);
  // The count is checked before anything is copied. An error in one value names the outer key, not
  // the property.
  if (json.size() > kMaxRoomProperties) Fail(std::string("too many \"") + key + "\"");
  std::map<std::string, int> out;
  for (auto it = json.begin(); it != json.end(); ++it) out[it.key()] = AsInt(it.value(), key);
  return out;
}

Json ToJson(const Value& value) {
  return std::visit([](const auto& v) { return Json(v); }, value);
}

// The JSON type alone picks the alternative: true becomes a bool, 1 an int and "1" a text. Null,
// 1.5, lists and objects are refused.
Value ValueFrom(const Json& json) {
  if (json.is_boolean()) return json.get<bool>();
  if (json.is_string()) return json.get<std::string>();
  if (json.is_number_integer()) return AsInt(json, "args");
  Fail("an argument is not an int, a bool or a text");
}

Json ToJson(const RoomPlayer& player) {
  return Json{{"actor", player.actorNumber}, {"userId", player.userId}, {"master", player.isMaster}};
}

// The user id must be present even when the room does not publish it; it is then an empty text.
RoomPlayer PlayerFrom(const Json& json) {
  if (!json.is_object()) Fail("a player is not an object");
  return RoomPlayer{GetInt(json, "actor"), GetString(json, "userId"), GetBool(json, "master")};
}

Json ToJson(const RoomState& room) {
  // Starts as a list so that a room without players sends [] and not null, which GetArray would
  // refuse.
  Json players = Json::array();
  for (const RoomPlayer& p : room.players) players.push_back(ToJson(p));
  return Json{{"name", room.name},
              {"open", room.isOpen},
              {"visible", room.isVisible},
              {"ttl", room.emptyRoomTtlMs},
              {"maxPlayers", room.maxPlayers},
              {"master", room.masterActor},
              {"properties", ToJson(room.properties)},
              {"players", std::move(players)}};
}

// Reads back what ToJson writes for a room. Every key is required, so a new field must be added on
// both sides together.
RoomState RoomFrom(const Json& json) {
  if (!json.is_object()) Fail("a room is not an object");
  RoomState room;
  room.name = GetString(json, "name");
  room.isOpen = GetBool(json, "open");
  room.isVisible = GetBool(json, "visible");
  room.emptyRoomTtlMs = GetInt(json, "ttl");
  room.maxPlayers = GetInt(json, "maxPlayers");
  room.masterActor = GetInt(json, "master");
  room.properties = PropertiesFrom(json, "properties");
  for (const Json& p : GetArray(json, "players")) room.players.push_back(PlayerFrom(p));
  return room;
}

Json ToJson(const RpcMessage& rpc) {
  // A call without arguments must still send an empty list, since ArgsFrom requires one.
  Json args = Json::array();
  for (const Value& v : rpc.args) args.push_back(ToJson(v));
  return Json{{"view", rpc.viewId}, {"method", rpc.method}, {"sender", rpc.senderActor}, {"args", std::move(args)}};
}

std::vector<Value> ArgsFrom(const Json& object) {
  std::vector<Value> args;
  for (const Json& v : GetArray(object, "args")) args.push_back(ValueFrom(v));
  return args;
}

// The kinds by their wire names, in the enum's order.
constexpr const char* kKindNames[] = {"createdRoom", "createRoomFailed", "joinedRoom", "joinRoomFailed",
                                      "leftRoom",    "playerEntered",    "playerLeft", "roomChanged",
                                      "roomList",    "roomListFailed",   "rpc",        "closedByMaster",
                                      "refused"};
// Catches a name or a kind added on one side only, as long as kRefused stays the last kind. It
// cannot notice two names in swapped order.
static_assert(std::size(kKindNames) == static_cast<size_t>(Event::Kind::kRefused) + 1);

// Writes only the fields that belong to the kind; after decoding, the others hold their defaults.
// EventFrom groups the kinds in the same way, and the two switches must change together.
Json ToJson(const Event& event) {
  Json out{{"kind", kKindNames[static_cast<size_t>(event.kind)]}};
  using Kind = Event::Kind;
  switch (event.kind) {
    case Kind::kCreatedRoom:
    case Kind::kJoinedRoom:
    case Kind::kPlayerEntered:
    case Kind::kPlayerLeft:
      out["room"] = ToJson(event.room);
      out["player"] = ToJson(event.player);
      break;
    case Kind::kRoomChanged: out["room"] = ToJson(event.room); break;
    case Kind::kRoomList: {
      Json rooms = Json::array();
      for (const RoomInfo& r : event.rooms) {
        // Here "players" is a count, while in a full room the same key holds the list of players.
        rooms.push_back(Json{{"name", r.name},
                             {"players", r.playerCount},
                             {"maxPlayers", r.maxPlayers},
                             {"properties", ToJson(r.properties)}});
      }
      out["rooms"] = std::move(rooms);
      break;
    }
    case Kind::kRpc: out["rpc"] = ToJson(event.rpc); break;
    case Kind::kCreateRoomFailed:
    case Kind::kJoinRoomFailed:
    case Kind::kRoomListFailed:
    case Kind::kRefused:
      out["code"] = event.code;
      out["message"] = event.message;
      break;
    // The kind itself is the whole message.
    case Kind::kLeftRoom:
    case Kind::kClosedByMaster: break;
  }
  return out;
}

Event EventFrom(const Json& json) {
  if (!json.is_object()) Fail("an event is not an object");
  const std::string name = GetString(json, "kind");
  Event event;
  // The position of the name is the enum value: "rpc" is found at index 10, which is kRpc.
  // Reaching the end of the table means an unknown name, and this is tested before the cast.
  size_t index = 0;
  while (index < std::size(kKindNames) && name != kKindNames[index]) ++index;
  if (index == std::size(kKindNames)) Fail("unknown event \"" + name + "\"");
  event.kind = static_cast<Event::Kind>(index);
  using Kind = Event::Kind;
  switch (event.kind) {
    case Kind::kCreatedRoom:
    case Kind::kJoinedRoom:
    case Kind::kPlayerEntered:
    case Kind::kPlayerLeft:
      // Field is enough here because RoomFrom and PlayerFrom check for an object themselves.
      event.room = RoomFrom(Field(json, "room"));
      event.player = PlayerFrom(Field(json, "player"));
      break;
    case Kind::kRoomChanged: event.room = RoomFrom(Field(json, "room")); break;
    case Kind::kRoomList:
      for (const Json& r : GetArray(json, "rooms")) {
        // Checked first so that a wrong entry is reported as such and not as a missing "name".
        if (!r.is_object()) Fail("a listed room is not an object");
        event.rooms.push_back(
            RoomInfo{GetString(r, "name"), GetInt(r, "players"), GetInt(r, "maxPlayers"), PropertiesFrom(r, "properties")});
      }
      break;
    case Kind::kRpc: {
      const Json& rpc = GetObject(json, "rpc");
      // The sender number is carried as received; nothing here compares it with the players of a
      // room.
      event.rpc = RpcMessage{GetInt(rpc, "view"), GetString(rpc, "method"), GetInt(rpc, "sender"), ArgsFrom(rpc)};
      break;
    }
    case Kind::kCreateRoomFailed:
    case Kind::kJoinRoomFailed:
    case Kind::kRoomListFailed:
    case Kind::kRefused:
      event.code = GetInt(json, "code");
      event.message = GetString(json, "message");
      break;
    case Kind::kLeftRoom:
    case Kind::kClosedByMaster: break;
  }
  return event;
}

constexpr const char* kOpNames[] = {"hello", "list", "create", "join", "leave", "flags", "close", "destroyAll", "rpc", "ping"};
// The table follows the order of Request::Op with kPing last. A new operation needs its name at
// the same position, because both directions use the index as the enum value.
static_assert(std::size(kOpNames) == static_cast<size_t>(Request::Op::kPing) + 1);

}  // namespace

std::string Encode(const Request& request) {
  using Op = Request::Op;
  Json out{{"op", kOpNames[static_cast<size_t>(request.op)]}};
  switch (request.op) {
    case Op::kHello:
      out["ticket"] = request.ticket;
      out["nick"] = request.nickName;
      // Returns before the sequence number is added: a hello carries none, and DecodeRequest does
      // not look for one.
      return Dump(out);
    case Op::kList:
      out["lobby"] = request.lobby;
      out["filter"] = request.filter;
      break;
    case Op::kCreate: {
      const RoomOptions& o = request.options;
      out["name"] = request.name;
      out["lobby"] = request.lobby;
      out["options"] = Json{{"open", o.isOpen},
                            {"visible", o.isVisible},
                            {"ttl", o.emptyRoomTtlMs},
                            {"maxPlayers", o.maxPlayers},
                            {"publishUserId", o.publishUserId},
                            {"properties", ToJson(o.customProperties)},
                            {"lobbyProperties", o.lobbyProperties}};
      break;
    }
    case Op::kJoin: out["name"] = request.name; break;
    case Op::kFlags:
      // Only the flags that were given are written. A missing key means that the setting stays as
      // it is, which differs from sending false or 0.
      if (request.open) out["open"] = *request.open;
      if (request.visible) out["visible"] = *request.visible;
      if (request.emptyRoomTtlMs) out["ttl"] = *request.emptyRoomTtlMs;
      break;
    case Op::kClose: out["actor"] = request.actor; break;
    case Op::kRpc: {
      Json args = Json::array();
      for (const Value& v : request.args) args.push_back(ToJson(v));
      out["view"] = request.viewId;
      out["method"] = request.method;
      // Sent as the enum's number and not as a name, so renumbering RpcTarget would change the
      // meaning of messages between two builds.
      out["target"] = static_cast<int>(request.target);
      out["args"] = std::move(args);
      break;
    }
    case Op::kLeave:
    case Op::kDestroyAll:
    case Op::kPing: break;
  }
  // Added after the switch for every operation but hello, including those with no other fields.
  out["seq"] = request.seq;
  return Dump(out);
}

// Throws WireError on bad input. If seqOut is given, it is written only once a valid number has
// been read, so it keeps the caller's value for a hello or an earlier failure.
Request DecodeRequest(std::string_view text, uint64_t* seqOut) {
  const Json json = Parse(text);
  Request request;
  const std::string op = GetString(json, "op");
  size_t index = 0;
  while (index < std::size(kOpNames) && op != kOpNames[index]) ++index;
  // At most 64 bytes of the received name are repeated, which keeps the error text short however
  // long the input was.
  if (index == std::size(kOpNames)) Fail("unknown operation \"" + op.substr(0, 64) + "\"");
  request.op = static_cast<Request::Op>(index);
  using Op = Request::Op;
  if (request.op == Op::kHello) {
    request.ticket = GetString(json, "ticket");
    request.nickName = GetString(json, "nick");
    return request;
  }
  request.seq = GetSeq(json);
  // Handed out before the remaining fields are read: if one of them fails, the caller still knows
  // which request the error belongs to.
  if (seqOut) *seqOut = request.seq;
  switch (request.op) {
    case Op::kList:
      request.lobby = GetString(json, "lobby");
      request.filter = GetString(json, "filter");
      break;
    case Op::kCreate: {
      request.name = GetString(json, "name");
      request.lobby = GetString(json, "lobby");
      const Json& o = GetObject(json, "options");
      RoomOptions& options = request.options;
      // Only types and int ranges are checked here. RoomHub::CreateRoom judges the values,
      // refusing fewer than one player and raising a negative lifetime to 0.
      options.isOpen = GetBool(o, "open");
      options.isVisible = GetBool(o, "visible");
      options.emptyRoomTtlMs = GetInt(o, "ttl");
      options.maxPlayers = GetInt(o, "maxPlayers");
      options.publishUserId = GetBool(o, "publishUserId");
      options.customProperties = PropertiesFrom(o, "properties");
      const Json& listed = GetArray(o, "lobbyProperties");
      // The same limit as for the properties themselves, applied before any key is copied.
      if (listed.size() > kMaxRoomProperties) Fail("too many \"lobbyProperties\"");
      for (const Json& key : listed) {
        if (!key.is_string()) Fail("a lobby property is not a text");
        options.lobbyProperties.push_back(key.get<std::string>());
      }
      break;
    }
    case Op::kJoin: request.name = GetString(json, "name"); break;
    case Op::kFlags:
      // A missing key leaves the optional empty. A key that is present must have the right type,
      // so null is an error and not another way to leave it out.
      if (json.contains("open")) request.open = GetBool(json, "open");
      if (json.contains("visible")) request.visible = GetBool(json, "visible");
      if (json.contains("ttl")) request.emptyRoomTtlMs = GetInt(json, "ttl");
      break;
    case Op::kClose: request.actor = GetInt(json, "actor"); break;
    case Op::kRpc: {
      request.viewId = GetInt(json, "view");
      request.method = GetString(json, "method");
      const int target = GetInt(json, "target");
      // Tested before the cast, so that 0 to 2 pass and 3 fails. The upper bound relies on
      // kOthersBuffered having the highest number.
      if (target < 0 || target > static_cast<int>(RpcTarget::kOthersBuffered)) Fail("unknown \"target\"");
      request.target = static_cast<RpcTarget>(target);
      request.args = ArgsFrom(json);
      break;
    }
    // A hello has already returned above; it is listed so that the switch names every operation.
    case Op::kHello:
    case Op::kLeave:
    case Op::kDestroyAll:
    case Op::kPing: break;
  }
  return request;
}

// An answer to a request carries that request's sequence number, with done for success and error
// for failure. Welcome, denied and event messages carry none.
std::string Encode(const ServerMessage& message) {
  using Kind = ServerMessage::Kind;
  switch (message.kind) {
    case Kind::kWelcome: return Dump(Json{{"ev", "welcome"}, {"userId", message.userId}});
    // No reason is sent along with a denial.
    case Kind::kDenied: return Dump(Json{{"ev", "denied"}});
    case Kind::kEvent: return Dump(Json{{"ev", "event"}, {"event", ToJson(message.event)}});
    case Kind::kDone: return Dump(Json{{"ev", "done"}, {"seq", message.seq}});
    case Kind::kError: return Dump(Json{{"ev", "error"}, {"seq", message.seq}, {"message", message.message}});
  }
  // Reached only if the kind matches no case above; the result is then an empty text, which is not
  // valid JSON.
  return {};
}

// Fills only the fields that belong to the kind read and leaves the rest at their defaults. An
// unknown "ev" is an error and is not skipped.
ServerMessage DecodeServerMessage(std::string_view text) {
  const Json json = Parse(text);
  const std::string ev = GetString(json, "ev");
  ServerMessage message;
  using Kind = ServerMessage::Kind;
  if (ev == "welcome") {
    message.kind = Kind::kWelcome;
    message.userId = GetString(json, "userId");
  } else if (ev == "denied") {
    message.kind = Kind::kDenied;
  } else if (ev == "event") {
    message.kind = Kind::kEvent;
    // EventFrom checks that this is an object, and an unknown event kind inside it fails the whole
    // message.
    message.event = EventFrom(Field(json, "event"));
  } else if (ev == "done") {
    message.kind = Kind::kDone;
    message.seq = GetSeq(json);
  } else if (ev == "error") {
    message.kind = Kind::kError;
    message.seq = GetSeq(json);
    message.message = GetString(json, "message");
  } else {
    Fail("unknown message \"" + ev.substr(0, 64) + "\"");
  }
  return message;
}

}  // namespace realtime::wire
