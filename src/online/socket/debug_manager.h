#pragma once

#include <string_view>
#include <vector>

namespace online {

// The socket client's logger. The client reports through it; this build
// keeps no such log, so every line goes nowhere.
class DebugManager {
 public:
  static void Log(std::string_view tag, std::string_view message) {
    (void)tag;
    (void)message;
  }
  static void Log(std::string_view message) { (void)message; }
  static void LogError(std::string_view message) { (void)message; }
  static void LogErrorFormat(std::string_view format, const std::vector<std::string_view>& args) {
    (void)format;
    (void)args;
  }
};

}  // namespace online
