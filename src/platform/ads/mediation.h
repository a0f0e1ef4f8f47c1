#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace ads {

// The ad mediation service. For now only its start: the rewarded,
// interstitial and banner calls join it with the ads facade.
//
// Access: one per engine, `Mediation::Of(engine)`, made on first use (the
// local service) and destroyed with the engine; tests put another in its
// place with `Install`. Main thread only; callbacks run on the main thread,
// later than the call.
class Mediation {
 public:
  virtual ~Mediation() = default;

  // Starts the mediation with the app's key and the player's consent
  // answer; `initialized` runs once it is ready. A second Init while one is
  // under way or done is ignored.
  virtual void Init(std::string appKey, bool consent, std::function<void()> initialized) = 0;
  virtual bool isInitialized() const = 0;

  static Mediation& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<Mediation> mediation);
};

}  // namespace ads
