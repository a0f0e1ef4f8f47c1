#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/geometry.h"

namespace ui {

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a rich-text colour name ("yellow",
// "orange", ...), quotes allowed; nullopt when it is neither.
std::optional<Color> ParseColor(std::string_view text);

}  // namespace ui
