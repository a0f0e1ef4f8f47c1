#pragma once

#include <string>
#include <string_view>

namespace device {

// What to write in a log or analytics file instead of a secret or an account
// id (a push token, a player id, an app key): "sha256:" and the first 12 hex
// digits of its SHA-256, enough to tell two values apart and to match a
// value one already knows, without giving the value away. An empty value
// gives "(empty)".
std::string HashForLog(std::string_view secret);

}  // namespace device
