/*
 * Answers backend switches from the current engine's table, parsing the stored text as a whole
 * number.
 */
#include "shell/remote_config/n_remote_config.h"

#include <charconv>

#include "platform/engine/core/engine.h"

namespace shell {

NRemoteConfig& NRemoteConfig::Of(engine::Engine& engine) { return engine.Extension<NRemoteConfig>(); }

bool NRemoteConfig::PlayfabBoolConfig(std::string_view key, bool fallback) {
  const NRemoteConfig& config = Of(engine::Engine::Current());
  auto it = config.values_.find(key);
  if (it == config.values_.end()) return fallback;
  const std::string& text = it->second;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters count as failure: "1x" parses 1 but stops early, so it gives the fallback.
  // A stored 0 cannot turn off a true fallback.
  if (error != std::errc() || end != text.data() + text.size()) return fallback;
  return value == 1 ? true : fallback;
}

}  // namespace shell
