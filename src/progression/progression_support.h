#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "economy/rewards/root_services.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

// Small pieces the progression screens share.
namespace progression {

// The root's ad service and the gated interstitial, shared with the shop.
using economy::RootAds;
using economy::ShowInterstitial;

// The short fly-up toast of a localised text at the object (the screen's
// centre without one), in white.
void ToastAt(const engine::Object* at, std::string_view key);
void ToastTextAt(const engine::Object* at, std::string text);

// The device reports a network.
bool IsOnline(engine::Engine& engine);

// Text another player chose (a name on a leaderboard), made fit to show as
// plain text: control characters dropped, bytes that are not UTF-8 replaced,
// and cut to kMaxPeerTextChars characters with an ellipsis. Show it with
// rich text off, so that no markup in it takes effect.
inline constexpr size_t kMaxPeerTextChars = 14;
std::string PeerText(std::string_view text);

// The sprite of a built-in avatar picture ("avatar", "avatar_3", or a
// sprite of the avatar folder): one of the shipped avatar drawings.
std::string BuiltInAvatarSprite(std::string_view name);

// Opens a page in the social network's app and, when the game keeps the
// focus for the next second of game time (the link went nowhere, as when
// the app is not installed), the same page's web address instead. A link
// that reaches the app takes the focus, so only one of the two opens, also
// when the game is paused in the background and the wait ends after the
// player comes back. Sits on the screen that opens the links; the wait ends
// when that screen hides.
class AppLinkOpener : public engine::Component {
 public:
  static constexpr double kFallbackSeconds = 1;

  void Open(std::string appLink, std::string webLink);

 protected:
  void OnAppPause(bool paused) override;

 private:
  engine::Routine Fallback(std::string webLink);

  engine::RoutineHandle fallback_;
  bool focusLost_ = false;
};

}  // namespace progression
