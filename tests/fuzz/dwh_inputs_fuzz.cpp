// Any text as the logger's stored queue ("Request_Queue") and as the A/B
// gateway's reply: each reader refuses it or gives a value that writes back
// to text reading as the same value.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/publisher_sdk/config/config_payloads.h"
#include "services/publisher_sdk/dwh/data_wrapper.h"

namespace {

// Aborts rather than using assert, so a broken rule still stops the run when NDEBUG is defined.
void Require(bool condition) {
  if (!condition) std::abort();
}

void StoredQueue(std::string_view text) {
  using Codec = publisher_sdk::StoreCodec<std::vector<publisher_sdk::DataWrapper>>;
  std::vector<publisher_sdk::DataWrapper> list;
  try {
    list = Codec::Decode(text);
  } catch (const std::runtime_error&) {
    return;
  }
  // Outside the try on purpose: text the codec wrote itself must be readable, so a throw here is a
  // failure.
  const std::vector<publisher_sdk::DataWrapper> again = Codec::Decode(Codec::Encode(list));
  Require(again.size() == list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    Require(again[i].Data == list[i].Data);
    Require(again[i].Kind == list[i].Kind);
    // Compared with fixed values, not with list[i]: a re-read entry must start with no failures
    // and unsent.
    Require(again[i].FailCount == 0 && !again[i].Sent);
  }
}

void GatewayReply(std::string_view text) {
  using publisher_sdk::ReceiveConfig;
  ReceiveConfig reply;
  try {
    reply = ReceiveConfig::Parse(text);
  } catch (const std::runtime_error&) {
    return;
  }
  const std::string written = publisher_sdk::StoreCodec<ReceiveConfig>::Encode(reply);
  const ReceiveConfig again = ReceiveConfig::Parse(written);
  Require(again.RunningAbTesting == reply.RunningAbTesting);
  // Presence must match before the lists are dereferenced, and sizes before they are indexed.
  Require(again.Configs.has_value() == reply.Configs.has_value());
  if (reply.Configs) {
    Require(again.Configs->size() == reply.Configs->size());
    for (size_t i = 0; i < reply.Configs->size(); ++i) {
      Require((*again.Configs)[i].Name == (*reply.Configs)[i].Name);
      Require((*again.Configs)[i].AbTesting == (*reply.Configs)[i].AbTesting);
    }
  }
  // Compared with the first writing, not the input, whose layout may differ from the encoder's.
  Require(publisher_sdk::StoreCodec<ReceiveConfig>::Encode(again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A refusal returns only from its own check, so the gateway reader still gets the same bytes.
  StoredQueue(text);
  GatewayReply(text);
  return 0;
}
