#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/publisher_sdk/store/store_codec.h"

namespace publisher_sdk {

class DwhMessage;
class VantrelSdk;

// A message on its way to the warehouse.
struct DataWrapper {
  // Absent once the wrapper was stored and read back.
  std::shared_ptr<const DwhMessage> message;
  // The message's JSON, made when the wrapper was.
  std::string Data;
  // The kind's class name ("DwhLevelLog"). A stored wrapper keeps it, and its
  // address is built again from the settings' base and the kind's path: an
  // address read from the device's file is never where a message goes.
  std::string Kind;
  std::string URL;
  // Failed sends in this run, and whether one happened.
  int FailCount = 0;
  bool Sent = false;

  // What is posted: {"data": the message JSON as a string, "URL",
  // "FailCount", "Sent"}.
  std::string RequestBody() const;
  // Posts the body to URL with a 5-second time-out and logs the answer's
  // size; failures (HttpStatusException, HttpTimeoutException,
  // HttpTransportException, ...) propagate. A worker thread.
  void Send(VantrelSdk& sdk) const;
  // Retention and session messages always; others while they failed fewer
  // than twice (after a reload the count alone decides).
  bool IsLegal() const;
  void OnSendFail();
};

// The stored list of waiting wrappers ("Request_Queue"): each with its
// "data", "URL", "FailCount", "Sent" and "kind". Reading takes "data" and
// the kind ("kind", else the kind whose path ends the stored "URL"; empty
// when neither names one); the count starts at 0, Sent at false, and the
// address is left empty for the logger to build. A text that is not such a
// list throws std::runtime_error.
template <>
struct StoreCodec<std::vector<DataWrapper>> {
  static std::string Encode(const std::vector<DataWrapper>& value);
  static std::vector<DataWrapper> Decode(std::string_view json);
};

}  // namespace publisher_sdk
