#pragma once

#include <functional>

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace progression {

// What the features hub and the settings screen open in subsystems built
// after this one (duels, the backend, home decoration). Those may not be
// included from here, so the app links them in at start-up; a hub button
// whose entry is empty is not shown. One set per engine; main thread only.
struct FeatureLinks {
  explicit FeatureLinks(engine::Engine&) {}
  static FeatureLinks& Of(engine::Engine& engine);
  static FeatureLinks& Current();

  using Action = std::function<void()>;

  // ---- duels ----
  // The campaign level from which duels open.
  std::function<int()> levelUnlockPvP;
  // Into the duel lobby; onSuccess runs just before the lobby loads.
  std::function<void(Action onSuccess, Action onError)> openPvP;
  // Leaves the realtime service.
  Action disconnectRealtime;
  // The player's label: built under `parent` by the hub's template (its top
  // object), and set up at every showing of the hub.
  std::function<engine::Object*(engine::Object& parent)> buildLabelInfo;
  std::function<void(engine::Object& label)> initLabelInfo;
  // The login suggestion popup, shown.
  Action openLoginSuggestion;

  // ---- backend ----
  // Logged in to the backend in this run.
  std::function<bool()> isConnected;
  // The title configuration is loaded, and the load that makes it so.
  std::function<bool()> isLoadedConfig;
  std::function<void(Action done)> loadTitleConfig;
  // A login of the device's account; joins one under way.
  std::function<void(Action onSuccess, Action onFailure)> reLogin;
  // The IQ ranking popup, shown.
  Action openIQRanking;

  // ---- home decoration ----
  // The entry into home decoration, from the tapped button.
  std::function<void(engine::Object* from)> openHomeDecor;
};

}  // namespace progression
