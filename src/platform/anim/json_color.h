#pragma once

#include <string_view>

#include "platform/engine/core/math.h"

namespace anim {

// "#RRGGBB" or "#RRGGBBAA"; throws std::invalid_argument on anything else.
engine::Color ParseColor(std::string_view hex);

}  // namespace anim
