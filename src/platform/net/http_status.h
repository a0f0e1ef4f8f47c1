#pragma once

#include <string>

namespace net {

// The name of an HTTP status in upper camel case, as the mobile platform's
// HTTP library spells it ("OK", "NoContent", "NotFound",
// "InternalServerError"), or the number as text when it has no name ("418").
std::string HttpStatusName(long status);

}  // namespace net
