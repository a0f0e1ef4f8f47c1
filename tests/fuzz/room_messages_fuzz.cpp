// Any text as a message of the duel rooms, on either side of the socket:
// the readers never crash or hang, and a text read as a message writes back
// to text that reads as the same message and writes the same again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/realtime/core/room_wire.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

namespace wire = realtime::wire;

void CheckRequest(std::string_view text) {
  wire::Request request;
  try {
    request = wire::DecodeRequest(text);
  } catch (const wire::WireError&) {
    return;
  }
  const std::string written = wire::Encode(request);
  wire::Request again;
  try {
    again = wire::DecodeRequest(written);
  } catch (const wire::WireError&) {
    Require(false);
  }
  Require(wire::Encode(again) == written);
}

void CheckServerMessage(std::string_view text) {
  wire::ServerMessage message;
  try {
    message = wire::DecodeServerMessage(text);
  } catch (const wire::WireError&) {
    return;
  }
  const std::string written = wire::Encode(message);
  wire::ServerMessage again;
  try {
    again = wire::DecodeServerMessage(written);
  } catch (const wire::WireError&) {
    Require(false);
  }
  Require(wire::Encode(again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckRequest(text);
  CheckServerMessage(text);
  return 0;
}
