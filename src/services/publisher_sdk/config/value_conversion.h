#pragma once

#include <optional>
#include <string>

#include "platform/engine/data/json.h"

namespace publisher_sdk {

// The general conversions of a received JSON value into a field's type:
// numbers, texts (parsed with invariant digits) and booleans convert into
// each other; anything else, or a number out of the type's range, gives
// nothing. A fractional number becomes a whole one rounded half to even.
std::optional<int> ToInt32(const engine::Json& value);
std::optional<float> ToFloat(const engine::Json& value);
std::optional<std::string> ToText(const engine::Json& value);
std::optional<bool> ToBool(const engine::Json& value);

// A value as invariant text: a text as it is, numbers in their shortest
// exact form with a point ("2.5", "3"), booleans as "True" and "False",
// null as "", lists and objects as their JSON.
std::string InvariantText(const engine::Json& value);

}  // namespace publisher_sdk
