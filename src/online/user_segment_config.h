#pragma once

#include <functional>
#include <optional>

namespace online {

// The game-wide title record edited on the backend. The duel season record
// it carries comes with the duels.
struct ConfigGamePlayFab {};

// The title configuration, loaded once per run and then kept. Screens that
// need it (the IQ ranking, the duel entry, home decoration) make sure of it
// before they go on.
//
// So far the backend serves no title record, so a load succeeds with an
// empty one as soon as the backend login is up, and fails without it.
class UserSegmentConfig {
 public:
  UserSegmentConfig() = delete;

  static bool isLoadedConfig();
  // Absent until a load succeeds.
  static const std::optional<ConfigGamePlayFab>& configPlayFab();

  // Loaded already: actionDone at once. Otherwise the answer comes on a
  // later frame: actionDone once loaded, or onError (after a log line) when
  // the backend cannot give it; the next call tries again.
  static void LoadPlayFabConfig(std::function<void()> actionDone, std::function<void()> onError);
};

}  // namespace online
