#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace shell {

// The older table of backend-side switches, read only by the socket client.
// Nothing fills it in this build, so every read answers its fallback; a
// build that fetches such switches (and tests) put them in with Set.
//
// One per engine; main thread only.
class NRemoteConfig {
 public:
  explicit NRemoteConfig(engine::Engine&) {}

  static NRemoteConfig& Of(engine::Engine& engine);

  // True when the current engine's value of `key` is the whole number 1;
  // `fallback` for any other value and for a key with none.
  static bool PlayfabBoolConfig(std::string_view key, bool fallback);

  void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace shell
