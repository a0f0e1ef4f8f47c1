#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/engine/data/json.h"

namespace publisher_sdk {

// What the SDK's log lines show of what it sends and receives. The ids that
// name a device, an account or a purchase appear as a digest (enough to
// match a value one already knows); answers from servers appear as their
// size, since they are not ours to copy into a log.

// The JSON text of a message or request with the values of "deviceId",
// "accountId", "transactionId", "purchaseToken" and "deviceName" (at any
// depth, and as the value of a {"Name": ..., "Value": ...} pair) replaced by
// their digest.
std::string RedactedForLog(const engine::OrderedJson& json);

// "(12 bytes)".
std::string AnswerForLog(std::string_view answer);

// The failure's message; an HTTP status failure shows its status name and
// the size of the answer's body instead of the body.
std::string FailureForLog(const std::exception_ptr& failure);

}  // namespace publisher_sdk
