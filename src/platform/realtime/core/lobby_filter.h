#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace realtime {

// The one lobby filter rooms are searched by: "C0 BETWEEN a AND b", with two
// decimal integers (bounds included). Anything else is no filter: the text is
// never run as a query.
struct LobbyFilter {
  std::string property;
  int low = 0;
  int high = 0;

  static std::optional<LobbyFilter> Parse(std::string_view text);
  bool Accepts(int value) const { return value >= low && value <= high; }
};

}  // namespace realtime
