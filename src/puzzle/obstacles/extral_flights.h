#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class AudioSource;
class Object;
}

// The moves the obstacles share: the token (a key, a hammer, a clock) that
// pops up over the board and flies to the bird that will open its obstacle,
// its way back to the obstacle once that bird has left, and the wait for the
// bird to leave. Each obstacle keeps its own sounds and end.
namespace puzzle {

class BirdBase;

// Where a flying token is drawn: with the birds, or on the obstacle layer.
enum class FlightLayer { kBirds, kObstacles };

// One token and the bird it hangs under once it has arrived.
struct TokenLeg {
  engine::ObjectRef token;
  engine::Ref<BirdBase> opener;
};

// How the tokens of one obstacle fly to their birds.
struct TokenFlight {
  FlightLayer layer = FlightLayer::kBirds;
  // The token pops up where it hangs (true) or high above the board (false).
  bool fromWhereItHangs = false;
  engine::Vec3 offset;  // its place under the bird
  float arrivedScale = 1;
  // Played on `source`: once when the pop-up has ended, and once for each
  // token that arrives under its bird; empty: silent.
  std::string poppedClip;
  std::string arrivedClip;
  engine::Ref<engine::AudioSource> source;

  // A key or a hammer: full size on arrival, `clip` both when it has popped
  // up and when it has arrived.
  static TokenFlight Chiming(FlightLayer layer, bool fromWhereItHangs, engine::Vec3 offset, const std::string& clip,
                             engine::Ref<engine::AudioSource> source) {
    return {layer, fromWhereItHangs, offset, 1, clip, clip, std::move(source)};
  }
};

// Seconds of the pop-up (0 to 3, overshooting), the pause after it, the move
// to the bird, and the shrink during that move.
inline constexpr float kTokenPopSeconds = 0.3f;
inline constexpr float kTokenPopScale = 3;
inline constexpr float kTokenPauseSeconds = 0.3f;
inline constexpr float kTokenMoveSeconds = 0.45f;
inline constexpr float kTokenShrinkSeconds = 0.4275f;
// Above the board's centre where a token pops up, in layout units.
inline constexpr float kTokenPopHeight = 400;

// Every token pops up at once (shown on the flight's layer, on top of it);
// after the pause they move to their birds together and then hang under them.
engine::Routine FlyTokensToOpeners(std::vector<TokenLeg> legs, TokenFlight flight);

// A token's way back: on the bird layer where it stands, shown, growing from
// 1 to 1.5 in 0.35 s (`grownClip` on `source` when that ends) while it flies
// to `to` at `speed` world units per second. Answers the seconds of the flight.
float SendTokenTo(engine::Object& token, engine::Vec3 to, float speed, std::string grownClip,
                  engine::Ref<engine::AudioSource> source);

// Until the bird stands on its branch after its arrival flight (or is gone).
engine::Routine WaitOnGround(engine::Ref<BirdBase> bird);
// Until the bird has flown off the board (or is gone).
engine::Routine WaitFlownOff(engine::Ref<BirdBase> bird);

// Plays `animation` once on track 0; the flag turns true when it completes,
// at once when there is no skeleton or no such animation.
std::shared_ptr<bool> PlayOnce(anim::SkeletonAnimation* skeleton, std::string_view animation,
                               bool clearTracks = true);
// Until the flag is true.
engine::Routine WaitDone(std::shared_ptr<bool> done);

}  // namespace puzzle
