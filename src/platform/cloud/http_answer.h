#pragma once

#include <string>
#include <string_view>

#include "platform/cloud/core/wire.h"
#include "platform/net/http_client.h"

namespace cloud {

// What one POST to a server of the wire protocol came back with: the result
// or the error record of its answer (an error status still carries the
// server's answer), or kConnectionError "<server> cannot be reached: <why>"
// when none came.
template <typename Result>
Reply<Result> ReadHttpAnswer(const net::HttpResponse& response, std::string_view server) {
  const bool reached = response.result == net::HttpResult::kSuccess ||
                       (response.result == net::HttpResult::kProtocolError && !response.body.empty());
  if (!reached) {
    return Reply<Result>::Fail({ErrorCode::kConnectionError, std::string(server) + " cannot be reached: " + response.error});
  }
  return wire::ReadAnswer<Result>(response.body);
}

}  // namespace cloud
