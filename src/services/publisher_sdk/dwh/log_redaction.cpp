/*
 * Turns messages, server answers and failures into text for the log. RedactedForLog copies the
 * JSON and lets Redact walk the copy, which swaps the texts under listed keys for
 * device::HashForLog digests. AnswerForLog gives a byte count, and FailureForLog does the same for
 * the body inside an HttpStatusException's message.
 */
#include "services/publisher_sdk/dwh/log_redaction.h"

#include <array>

#include "platform/device/log_hash.h"
#include "platform/net/http_status.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/net/vantrel_net_utils.h"

namespace publisher_sdk {
namespace {

constexpr std::array<std::string_view, 5> kSensitive = {"deviceId", "accountId", "transactionId", "purchaseToken",
                                                        "deviceName"};

bool IsSensitive(std::string_view key) {
  for (std::string_view name : kSensitive) {
    if (key == name) return true;
  }
  return false;
}

void Redact(engine::OrderedJson& json) {
  if (json.is_object()) {
    // A {"Name": "deviceName", "Value": ...} pair names its value.
    if (auto name = json.find("Name"); name != json.end() && name->is_string() && IsSensitive(name->get<std::string>())) {
      if (auto value = json.find("Value"); value != json.end() && value->is_string()) {
        *value = device::HashForLog(value->get<std::string>());
      }
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
      // A listed key that holds an object or array is walked like the rest, so listed keys nested
      // inside it are found too.
      if (IsSensitive(it.key()) && it->is_string()) {
        *it = device::HashForLog(it->get<std::string>());
      } else {
        Redact(*it);
      }
    }
  } else if (json.is_array()) {
    for (auto& item : json) Redact(item);
  }
}

}  // namespace

std::string RedactedForLog(const engine::OrderedJson& json) {
  engine::OrderedJson copy = json;
  Redact(copy);
  // The replace handler writes U+FFFD for bytes that are not UTF-8, where dump's default would
  // throw.
  return copy.dump(-1, ' ', false, engine::OrderedJson::error_handler_t::replace);
}

std::string AnswerForLog(std::string_view answer) { return "(" + std::to_string(answer.size()) + " bytes)"; }

std::string FailureForLog(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const HttpStatusException& e) {
    const std::string name = net::HttpStatusName(e.status());
    const std::string_view message = e.what();
    // The message is the name followed directly by the body: for 404 with "missing", the 15 bytes
    // of "NotFoundmissing" less the 8 of "NotFound" leave 7.
    const size_t body = message.size() >= name.size() ? message.size() - name.size() : message.size();
    return name + " " + "(" + std::to_string(body) + " bytes)";
  } catch (...) {
    return VantrelLogUtils::MessageOf(failure);
  }
}

}  // namespace publisher_sdk
