#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/store/store_codec.h"

namespace publisher_sdk {

class VantrelSdk;

// A received value of a running A/B test, sent back with the next request.
struct ConfigObject {
  std::string Name;
  engine::Json Value;
};

struct ReceiveConfigObject {
  std::string Name;
  engine::Json Value;
  bool AbTesting = false;
};

// The gateway's reply: the running test and the values. A reply without
// "Configs" has none (applying it fails).
struct ReceiveConfig {
  std::optional<std::string> RunningAbTesting;
  std::optional<std::vector<ReceiveConfigObject>> Configs;

  // Keys are matched without regard to letter case. Throws
  // std::runtime_error for a text that is not such a reply.
  static ReceiveConfig Parse(std::string_view json);
  engine::OrderedJson ToJson() const;
};

// The request of one exchange, filled from the SDK's counters and identity
// as it is made.
class SendConfig {
 public:
  static constexpr std::string_view kPath = "/gateway/abtestingservice/rmconfigs/getRemoteConfigsByFilters";

  explicit SendConfig(VantrelSdk& sdk);

  // Interstitials and rewarded ads watched, and the highest level: read
  // when the request is made, not sent as such.
  int NumberOfVideo = 0;
  int Level = 0;

  int64_t CreatedDate = 0;
  std::optional<std::string> RunningAbTesting;
  std::vector<ConfigObject> Properties;
  std::vector<ConfigObject> AbTestingConfigs;

  engine::OrderedJson ToJson() const;
  // Posts the request to the gateway with the "Game-Id" header and reads the
  // reply. Network, status and JSON failures throw. A worker thread.
  ReceiveConfig Connect() const;

 private:
  VantrelSdk& sdk_;
};

// The stored reply ("VANTREL_CONFIG").
template <>
struct StoreCodec<ReceiveConfig> {
  static std::string Encode(const ReceiveConfig& value);
  static ReceiveConfig Decode(std::string_view json);
};

}  // namespace publisher_sdk
