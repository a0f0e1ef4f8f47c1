/*
 * Sends each log line to stderr, a size-capped file and a callback, each of which can be off. The
 * calls named after a level go through Write, which holds one mutex across all three outputs, so
 * lines from different threads do not mix. The setters take the same mutex, so an output changes
 * only between lines.
 */
#include "platform/engine/logging/log.h"

#include "platform/engine/logging/capped_log_file.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  Log::Sink sink;
  bool echo = true;
  CappedLogFile file;
};

// Built on the first call, which C++ makes thread-safe for a local static.
LogState& State() {
  static LogState state;
  return state;
}

const char* AnsiColour(Log::Tint tint) {
  switch (tint) {
    case Log::Tint::kRed: return "\x1b[31m";
    case Log::Tint::kGreen: return "\x1b[32m";
    case Log::Tint::kYellow: return "\x1b[33m";
    case Log::Tint::kBlue: return "\x1b[34m";
    case Log::Tint::kMagenta: return "\x1b[35m";
    case Log::Tint::kCyan: return "\x1b[36m";
    case Log::Tint::kNone: break;
  }
  return "";
}

}  // namespace

void Log::Info(std::string_view line, Tint tint) { Write(Level::kInfo, line, tint); }
void Log::Warning(std::string_view line) { Write(Level::kWarning, line, Tint::kYellow); }
void Log::Error(std::string_view line) { Write(Level::kError, line, Tint::kRed); }

void Log::Write(Level level, std::string_view line, Tint tint) {
  // Lines may come from worker threads (HTTP, the SDK pool), so one lock.
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  const char* prefix = level == Level::kError ? "[error] " : level == Level::kWarning ? "[warn] " : "";
  if (state.echo) {
    // Asked once per process: colour codes go out only when stderr is a terminal, so redirected
    // output stays plain.
    static const bool colour = isatty(fileno(stderr));
    if (colour && tint != Tint::kNone) {
      std::cerr << AnsiColour(tint) << prefix << line << "\x1b[0m\n";
    } else {
      std::cerr << prefix << line << '\n';
    }
  }
  if (state.file.is_open()) state.file.Append(std::string(prefix).append(line));
  // The sink gets the line without its prefix and runs with the mutex held, so it must not log or
  // call a setter itself.
  if (state.sink) state.sink(level, line);
}

void Log::SetSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  State().sink = std::move(sink);
}

void Log::SetEcho(bool echo) {
  std::lock_guard lock(State().mutex);
  State().echo = echo;
}

void Log::SetFile(const std::string& path, std::uintmax_t maxBytes) {
  std::lock_guard lock(State().mutex);
  State().file.Close();
  if (!path.empty()) State().file.Open(path, maxBytes);
}

}  // namespace engine
