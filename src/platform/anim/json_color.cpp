#include "platform/anim/json_color.h"

#include <stdexcept>
#include <string>

namespace anim {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

engine::Color ParseColor(std::string_view hex) {
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') {
    throw std::invalid_argument("bad colour \"" + std::string(hex) + "\"");
  }
  int bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 + 1 < hex.size(); ++i) {
    const int hi = HexDigit(hex[1 + i * 2]);
    const int lo = HexDigit(hex[2 + i * 2]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("bad colour \"" + std::string(hex) + "\"");
    bytes[i] = hi * 16 + lo;
  }
  return engine::Color::Bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace anim
