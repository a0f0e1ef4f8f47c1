#pragma once

#include <chrono>
#include <string_view>

namespace publisher_sdk {

// The kinds of values the data-warehouse messages take; their names are
// what the warehouse receives.
enum class AdType : int { Interstitial = 0, Reward = 1 };
enum class FlowType : int { Source = 0, Sink = 1 };
enum class LevelStatus : int { Fail = 0, Pass = 1 };
// Declared with the others; no message carries it.
enum class AdStatus : int { Error = 0, Cancel = 1, Success = 2 };

constexpr std::string_view NameOf(AdType type) { return type == AdType::Interstitial ? "Interstitial" : "Reward"; }
constexpr std::string_view NameOf(FlowType type) { return type == FlowType::Source ? "Source" : "Sink"; }
constexpr std::string_view NameOf(LevelStatus status) { return status == LevelStatus::Fail ? "Fail" : "Pass"; }

// A duration handed to the logger; messages take its whole seconds, the
// fraction cut off.
using TimeSpan = std::chrono::duration<double>;

// Out of the 32-bit range a span gives the nearest bound (a check of the
// message then refuses it).
inline int WholeSeconds(TimeSpan span) {
  const double seconds = span.count();
  if (!(seconds == seconds)) return 0;
  if (seconds >= 2147483647.0) return 2147483647;
  if (seconds <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(seconds);
}

}  // namespace publisher_sdk
