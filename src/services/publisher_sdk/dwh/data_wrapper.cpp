/*
 * Turns a wrapped message into the text that is posted and the text kept in the store, and reads
 * the stored text back. Both forms share WireForm; the stored one adds the kind. After a failed
 * post the caller counts it with OnSendFail and then asks IsLegal whether the message may wait
 * again. Decoded wrappers have no address, so Send throws on them until the logger has set one.
 */
#include "services/publisher_sdk/dwh/data_wrapper.h"

#include <chrono>
#include <stdexcept>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/dwh/dwh_message.h"
#include "services/publisher_sdk/dwh/log_redaction.h"
#include "services/publisher_sdk/net/vantrel_net_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

using engine::Json;
using engine::OrderedJson;

// Bytes that are not valid UTF-8 become the replacement character; the default handler would throw
// instead.
std::string Dump(const OrderedJson& json) { return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); }

OrderedJson WireForm(const DataWrapper& wrapper) {
  OrderedJson out = OrderedJson::object();
  out["data"] = wrapper.Data;
  out["URL"] = wrapper.URL;
  out["FailCount"] = wrapper.FailCount;
  out["Sent"] = wrapper.Sent;
  return out;
}

}  // namespace

std::string DataWrapper::RequestBody() const { return Dump(WireForm(*this)); }

void DataWrapper::Send(VantrelSdk& sdk) const {
  if (URL.empty()) throw std::runtime_error("No data-warehouse address is set");
  const std::string answer = sdk.net().DoRequest("POST", URL, RequestBody(), std::chrono::seconds(5));
  sdk.log().Info("Message is sent to " + URL + ":" + AnswerForLog(answer));
}

bool DataWrapper::IsLegal() const {
  if (message && message->KeptWhateverItsFailures()) return true;
  // One failure leaves the count at 1 and the message is kept; the second makes it 2 and ends it.
  return FailCount < 2;
}

void DataWrapper::OnSendFail() {
  ++FailCount;
  Sent = true;
}

std::string StoreCodec<std::vector<DataWrapper>>::Encode(const std::vector<DataWrapper>& value) {
  OrderedJson list = OrderedJson::array();
  for (const DataWrapper& wrapper : value) {
    OrderedJson entry = WireForm(wrapper);
    // Added here alone, so the kind is not part of a request body.
    entry["kind"] = wrapper.Kind;
    list.push_back(std::move(entry));
  }
  return Dump(list);
}

std::vector<DataWrapper> StoreCodec<std::vector<DataWrapper>>::Decode(std::string_view json) {
  // With exceptions off, a broken text comes back as a discarded value, which is tested next.
  const Json list = Json::parse(json, nullptr, false);
  if (list.is_discarded() || !list.is_array()) throw std::runtime_error("The stored requests are not a JSON list");
  std::vector<DataWrapper> wrappers;
  wrappers.reserve(list.size());
  for (const Json& entry : list) {
    if (!entry.is_object()) throw std::runtime_error("A stored request is not a JSON object");
    const auto data = entry.find("data");
    if (data == entry.end() || !data->is_string()) throw std::runtime_error("A stored request has no \"data\" text");
    DataWrapper wrapper;
    wrapper.Data = data->get<std::string>();
    if (const auto kind = entry.find("kind"); kind != entry.end() && kind->is_string()) {
      const std::string name = kind->get<std::string>();
      // An unknown kind leaves Kind empty, and the stored URL is not tried then.
      if (!DwhMessages::PathOfKind(name).empty()) wrapper.Kind = name;
    } else if (const auto url = entry.find("URL"); url != entry.end() && url->is_string()) {
      wrapper.Kind = std::string(DwhMessages::KindOfUrl(url->get<std::string>()));
    }
    // Entries without a kind are returned too; DWHLog::Reload drops them.
    wrappers.push_back(std::move(wrapper));
  }
  return wrappers;
}

}  // namespace publisher_sdk
