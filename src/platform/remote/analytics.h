#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace remote {

// One parameter of an analytics event: a whole number, a number or a text.
struct Parameter {
  using Value = std::variant<int64_t, double, std::string>;

  Parameter(std::string name, int value) : name(std::move(name)), value(int64_t{value}) {}
  Parameter(std::string name, int64_t value) : name(std::move(name)), value(value) {}
  Parameter(std::string name, double value) : name(std::move(name)), value(value) {}
  Parameter(std::string name, std::string value) : name(std::move(name)), value(std::move(value)) {}
  Parameter(std::string name, const char* value) : name(std::move(name)), value(std::string(value)) {}

  std::string name;
  Value value;
};

// Analytics: named events with or without parameters, user properties and
// the user id. Calls are fire-and-forget and never fail the caller; an event
// whose name the service does not accept is dropped with a warning.
// Main thread only.
class Analytics {
 public:
  virtual ~Analytics() = default;

  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void SetUserId(std::string_view id) = 0;
  // Collection is on until switched off.
  virtual void SetCollectionEnabled(bool enabled) = 0;
};

// Names the service accepts for events and parameters: 1 to 40 letters,
// digits and underscores, starting with a letter, not beginning with a
// reserved prefix ("firebase_", "google_", "ga_"). User property names: the
// same with at most 24 characters.
bool IsValidEventName(std::string_view name);
bool IsValidUserPropertyName(std::string_view name);

}  // namespace remote
