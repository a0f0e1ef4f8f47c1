/*
 * Builds the A/B request from the SDK's counters, device facts and tested values, posts it, and
 * turns the gateway's JSON into a ReceiveConfig. The same parser also reads the reply back from
 * the store, so whatever ToJson writes must stay readable by Parse. A malformed reply throws as a
 * whole; it never yields part of its values.
 */
#include "services/publisher_sdk/config/config_payloads.h"

#include <cctype>
#include <stdexcept>

#include "services/publisher_sdk/config/vantrel_config.h"
#include "services/publisher_sdk/core/vantrel_info_utils.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/counters/analytic_data.h"
#include "services/publisher_sdk/dwh/log_redaction.h"
#include "services/publisher_sdk/net/vantrel_net_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

using engine::Json;
using engine::OrderedJson;

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which the bytes of non-ASCII text can be where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The value of the first key that matches `name` without regard to case.
const Json* Member(const Json& object, std::string_view name) {
  // When two keys differ only in case, the first in the object's iteration order wins.
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (EqualsNoCase(it.key(), name)) return &it.value();
  }
  return nullptr;
}

// Invalid UTF-8 is written as the replacement character; the default handler would throw on it and
// lose the whole request or stored reply.
std::string Dump(const OrderedJson& json) { return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); }

OrderedJson Pairs(const std::vector<ConfigObject>& list) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  OrderedJson out = OrderedJson::array();
  for (const ConfigObject& item : list) out.push_back(OrderedJson{{"Name", item.Name}, {"Value", item.Value}});
  return out;
}

}  // namespace

ReceiveConfig ReceiveConfig::Parse(std::string_view json) {
  // With exceptions switched off a syntax error gives a discarded value, so the next line can
  // report bad syntax and a non-object alike.
  const Json reply = Json::parse(json, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) throw std::runtime_error("The A/B reply is not a JSON object");
  ReceiveConfig out;
  if (const Json* name = Member(reply, "RunningAbTesting"); name && !name->is_null()) {
    if (!name->is_string()) throw std::runtime_error("The A/B reply's test name is not a text");
    out.RunningAbTesting = name->get<std::string>();
  }
  const Json* configs = Member(reply, "Configs");
  // Configs stays absent here, which is not the same as an empty list: the exchange treats absence
  // as a failure, while an empty list is applied and clears the tested values.
  if (!configs || configs->is_null()) return out;
  if (!configs->is_array()) throw std::runtime_error("The A/B reply's values are not a list");
  std::vector<ReceiveConfigObject> items;
  for (const Json& entry : *configs) {
    if (!entry.is_object()) throw std::runtime_error("An A/B value is not a JSON object");
    ReceiveConfigObject item;
    const Json* name = Member(entry, "Name");
    if (!name || !name->is_string()) throw std::runtime_error("An A/B value has no name");
    item.Name = name->get<std::string>();
    // Without a "Value" key the item keeps a JSON null, which converts to none of the field types
    // and so leaves the field as it was.
    if (const Json* value = Member(entry, "Value")) item.Value = *value;
    if (const Json* testing = Member(entry, "AbTesting"); testing && !testing->is_null()) {
      if (!testing->is_boolean()) throw std::runtime_error("An A/B value's test flag is not true or false");
      item.AbTesting = testing->get<bool>();
    }
    items.push_back(std::move(item));
  }
  out.Configs = std::move(items);
  return out;
}

OrderedJson ReceiveConfig::ToJson() const {
  OrderedJson out = OrderedJson::object();
  out["RunningAbTesting"] = RunningAbTesting ? OrderedJson(*RunningAbTesting) : OrderedJson(nullptr);
  // An absent list is left out, not written as [], so that Parse reads it back as absent.
  if (Configs) {
    OrderedJson list = OrderedJson::array();
    for (const ReceiveConfigObject& item : *Configs) {
      list.push_back(OrderedJson{{"Name", item.Name}, {"Value", item.Value}, {"AbTesting", item.AbTesting}});
    }
    out["Configs"] = std::move(list);
  }
  return out;
}

// The counters are read before Properties is filled because their texts go into it: 3
// interstitials and 2 rewarded ads are sent as numberOfVideos "5".
SendConfig::SendConfig(VantrelSdk& sdk) : sdk_(sdk) {
  AnalyticData counters(sdk);
  NumberOfVideo = counters.InterstitialAdCount() + counters.RewardAdCount();
  Level = counters.MaxLevel();
  VantrelInfoUtils& info = sdk.info();
  // Whole seconds: the division drops the rest, so 1999 ms gives 1.
  CreatedDate = info.FirstLogInMillis() / 1000;
  VantrelConfigs& configs = sdk.configs();
  RunningAbTesting = configs.RunningAbTesting();
  Properties = {
      {"deviceName", info.DeviceName()},
      {"numberOfVideos", std::to_string(NumberOfVideo)},
      {"platform", info.Platform()},
      {"appversion", info.AppVersion()},
      {"level", std::to_string(Level)},
  };
  AbTestingConfigs = configs.TestingConfigs();
}

OrderedJson SendConfig::ToJson() const {
  OrderedJson out = OrderedJson::object();
  out["CreatedDate"] = CreatedDate;
  out["RunningAbTesting"] = RunningAbTesting ? OrderedJson(*RunningAbTesting) : OrderedJson(nullptr);
  out["Properties"] = Pairs(Properties);
  out["AbTestingConfigs"] = Pairs(AbTestingConfigs);
  return out;
}

ReceiveConfig SendConfig::Connect() const {
  const OrderedJson request = ToJson();
  sdk_.log().Info(RedactedForLog(request), kDwhColor);
  // kPath begins with a slash, so trailing slashes are taken off the base to avoid a doubled one.
  // A base made only of slashes ends up empty and is refused below.
  std::string base = sdk_.settings().abGatewayUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) throw std::runtime_error("No A/B gateway address is set");
  std::string gameId = sdk_.settings().gameId;
  if (gameId.empty()) gameId = sdk_.info().GameId();
  const std::string reply = sdk_.net().DoRequest("POST", base + std::string(kPath), {{"Game-Id", gameId}},
                                                 Dump(request), std::chrono::milliseconds(0));
  sdk_.log().Info("A/B reply " + AnswerForLog(reply), kDwhColor);
  return ReceiveConfig::Parse(reply);
}

std::string StoreCodec<ReceiveConfig>::Encode(const ReceiveConfig& value) { return Dump(value.ToJson()); }

ReceiveConfig StoreCodec<ReceiveConfig>::Decode(std::string_view json) { return ReceiveConfig::Parse(json); }

}  // namespace publisher_sdk
