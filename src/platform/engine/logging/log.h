#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

// Plain log lines to stderr (and, in the window, to a log file). A colour tag
// is kept out of the text so tests and files see the plain line.
class Log {
 public:
  enum class Level { kInfo, kWarning, kError };
  enum class Tint { kNone, kRed, kGreen, kYellow, kBlue, kMagenta, kCyan };

  static void Info(std::string_view line, Tint tint = Tint::kNone);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(Level level, std::string_view line, Tint tint = Tint::kNone);

  // Builds a line from any streamable values: Log::Line("a=", 1, " b=", 2).
  template <typename... Args>
  static std::string Line(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
  }

  // Receives every line as well as stderr (tests capture lines with it).
  using Sink = std::function<void(Level, std::string_view)>;
  static void SetSink(Sink sink);
  // Whether lines also go to stderr (tests switch it off to keep output short).
  static void SetEcho(bool echo);
  // Appends every line to this file as well (the window build), which never
  // grows past `maxBytes`: the older lines move to "<path>.1" (see
  // CappedLogFile). Empty: no file.
  static void SetFile(const std::string& path, std::uintmax_t maxBytes = 4u << 20);
};

}  // namespace engine
