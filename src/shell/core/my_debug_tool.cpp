#include "shell/core/my_debug_tool.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace shell {
namespace {

// A component as a whole byte value, truncated. Out-of-range components are
// kept as the game wrote them (three digits, or a negative in two's
// complement), only bounded to an int first.
std::string Hex2(float component) {
  // In single precision, as the colour components themselves are.
  const float scaled = std::clamp(component * 255.0f, -2147483520.0f, 2147483520.0f);
  const auto value = static_cast<int32_t>(scaled);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02X", static_cast<uint32_t>(value));
  return buffer;
}

}  // namespace

std::string MyDebugTool::Color(std::string_view message, engine::Color color) {
  std::string text = "<color=#";
  text += Hex2(color.r);
  text += Hex2(color.g);
  text += Hex2(color.b);
  text += '>';
  text += message;
  text += "</color>";
  return text;
}

}  // namespace shell
