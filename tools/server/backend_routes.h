#pragma once

#include <string>
#include <string_view>

#include "platform/cloud/core/backend_core.h"

namespace server {

// What the server sends back for one request: the HTTP status and the JSON
// envelope (see platform/cloud/core/wire.h).
struct HttpAnswer {
  int status = 200;
  std::string body;
};

// Carries out one HTTP request against the backend: POST "/Client/<call>"
// with a JSON object, the session ticket from the request's header, or
// POST "/Social/<call>" for the social network stand-in's people and tokens. A
// request that is not such a call (another method or path, a body that is
// not a JSON object, a field of the wrong type, a write naming another
// player) is answered with an error and changes nothing. Any thread.
HttpAnswer Route(cloud::BackendCore& core, std::string_view method, std::string_view target, std::string_view ticket,
                 std::string_view body);

}  // namespace server
