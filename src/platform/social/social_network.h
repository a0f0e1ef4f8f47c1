#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace social {

using Parameters = std::map<std::string, std::string>;

// The social network's client, so far its app events: named events with an
// optional value to sum and parameters, and purchases. Calls are fire and
// forget; one made before the client is initialised is dropped.
//
// Access: one per engine, `SocialNetwork::Of(engine)` (the local one, made on
// first use, destroyed with the engine); tests put another in its place with
// `Install`. Main thread only.
class SocialNetwork {
 public:
  virtual ~SocialNetwork() = default;

  virtual bool IsInitialized() const = 0;
  virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const Parameters& parameters) = 0;
  virtual void LogPurchase(double amount, std::string_view currency, const Parameters& parameters) = 0;

  static SocialNetwork& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<SocialNetwork> network);
};

}  // namespace social
