#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/math.h"

namespace shell {

// Colour-tagged log text and JSON shortcuts for records.
class MyDebugTool {
 public:
  MyDebugTool() = delete;

  // "<color=#RRGGBB>message</color>": each component x 255, truncated, as two
  // upper-case hex digits (a red of 0.5 gives 7F).
  static std::string Color(std::string_view message, engine::Color color);

  // The record's JSON text (its to_json fields), indented when isPretty.
  template <typename T>
  static std::string ToJson(const T& data, bool isPretty = false) {
    return engine::Json(data).dump(isPretty ? 4 : -1, ' ', false, engine::Json::error_handler_t::replace);
  }
  // The record read back; nothing (and a log line) for text that is not JSON
  // of that record.
  template <typename T>
  static std::optional<T> FromJson(std::string_view jsonData) {
    try {
      return engine::Json::parse(jsonData).get<T>();
    } catch (const engine::JsonError& e) {
      engine::Log::Warning(engine::Log::Line("FromJson: ", e.what()));
      return std::nullopt;
    }
  }
};

}  // namespace shell
