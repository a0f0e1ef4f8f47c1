/*
 * Turns a hex colour string into an engine colour; the length test comes first, so the '#' check
 * never reads an empty string.
 */
#include "platform/anim/json_color.h"

#include <stdexcept>
#include <string>

#include "platform/engine/data/text.h"

namespace anim {

engine::Color ParseColor(std::string_view hex) {
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') {
    throw std::invalid_argument("bad colour \"" + std::string(hex) + "\"");
  }
  auto color = engine::ParseHexColor(hex);
  if (!color) throw std::invalid_argument("bad colour \"" + std::string(hex) + "\"");
  return *color;
}

}  // namespace anim
