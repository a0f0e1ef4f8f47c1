/*
 * Moves tokens between obstacles and birds and supplies the waits that obstacle routines are built
 * from. FlyTokensToOpeners takes tokens out to their birds and ends when they hang there, whereas
 * SendTokenTo only starts the way back and returns its length for the caller to wait out. PlayOnce
 * and WaitDone work as a pair through a shared flag, so a caller can do other things between
 * starting an animation and waiting for its end.
 */
#include "puzzle/obstacles/extral_flights.h"

#include <cmath>
#include <utility>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/level.h"

namespace puzzle {

namespace {

// Null without an active level; the flights then leave the token under its present parent.
engine::Object* LayerOf(FlightLayer layer) {
  Level* lvl = ActiveLevel();
  if (!lvl) return nullptr;
  return layer == FlightLayer::kBirds ? lvl->birdParent.get() : lvl->extralShowParent.get();
}

}  // namespace

// Takes 1.05 s in all: 0.3 pop-up, 0.3 pause, 0.45 move. Legs and flight are taken by value
// because the routine outlives the call that made it. Tokens and birds are looked up again after
// each wait, and a leg that has lost one of them is passed over.
engine::Routine FlyTokensToOpeners(std::vector<TokenLeg> legs, TokenFlight flight) {
  engine::Object* layer = LayerOf(flight.layer);
  for (const TokenLeg& leg : legs) {
    engine::Object* token = leg.token.get();
    if (!token) continue;
    token->SetActive(true);
    if (layer) {
      token->SetParent(layer, flight.fromWhereItHangs);
      token->SetAsLastSibling();
    }
    engine::Engine::Current().tweens().KillTarget(token);
    // Set after the change of parent, as the height is measured within the layer.
    if (!flight.fromWhereItHangs) token->SetLocalPosition({0, kTokenPopHeight * kLayoutUnit, 0});
    token->SetLocalScale(0.0f);
    engine::Tween::Scale(token, kTokenPopScale, kTokenPopSeconds).SetEase(engine::Ease::kOutBack);
  }
  co_await engine::Wait{kTokenPopSeconds};
  PlayOneShot(flight.poppedClip, flight.source.get());
  co_await engine::Wait{kTokenPauseSeconds};
  // The target is read when the move starts: the bird may have been moved
  // while the token popped up.
  for (const TokenLeg& leg : legs) {
    engine::Object* token = leg.token.get();
    BirdBase* bird = leg.opener.get();
    if (!token || !bird) continue;
    // Aims at the world position of the resting place under the bird, so the token does not jump
    // when it is hung there.
    engine::Tween::Move(token, bird->object().TransformPoint(flight.offset), kTokenMoveSeconds);
    engine::Tween::Scale(token, flight.arrivedScale, kTokenShrinkSeconds);
  }
  co_await engine::Wait{kTokenMoveSeconds};
  for (const TokenLeg& leg : legs) {
    engine::Object* token = leg.token.get();
    BirdBase* bird = leg.opener.get();
    if (!token || !bird) continue;
    // Every token that lands chimes: a prison's keys are heard one by one.
    PlayOneShot(flight.arrivedClip, flight.source.get());
    // Stops what is left of the move before the parent changes; the exact offset and scale are
    // then set by hand.
    engine::Engine::Current().tweens().KillTarget(token);
    token->SetParent(&bird->object());
    token->SetLocalPosition(flight.offset);
    token->SetLocalScale(flight.arrivedScale);
  }
}

// Starts the flight and returns at once. The speed must be above 0, as the distance is divided by
// it: 9 units at 4.5 units per second take 2 s.
float SendTokenTo(engine::Object& token, engine::Vec3 to, float speed, std::string grownClip,
                  engine::Ref<engine::AudioSource> source) {
  const engine::Vec3 from = token.position();
  if (engine::Object* layer = LayerOf(FlightLayer::kBirds)) {
    // Keeps the token where it stands on the screen, which is also the start point measured above.
    token.SetParent(layer, true);
    token.SetAsLastSibling();
  }
  token.SetActive(true);
  engine::Engine::Current().tweens().KillTarget(&token);
  token.SetLocalScale(1.0f);
  // The callback owns the clip name and the source, because it runs after this function has
  // returned.
  engine::Tween::Scale(&token, 1.5f, 0.35f).OnComplete([clip = std::move(grownClip), source = std::move(source)] {
    PlayOneShot(clip, source.get());
  });
  // Only x and y count, so a difference in depth does not lengthen the flight.
  const float seconds = std::hypot(to.x - from.x, to.y - from.y) / speed;
  engine::Tween::Move(&token, to, seconds);
  return seconds;
}

// A bird that is gone also ends the wait, so callers must check their reference again afterwards.
// The condition refers to the routine's own copy of the reference, which lives as long as the
// wait.
engine::Routine WaitOnGround(engine::Ref<BirdBase> bird) {
  engine::WaitUntil grounded{[&bird] {
    const BirdBase* b = bird.get();
    return !b || b->onGround;
  }};
  co_await grounded;
}

engine::Routine WaitFlownOff(engine::Ref<BirdBase> bird) {
  engine::WaitUntil off{[&bird] {
    const BirdBase* b = bird.get();
    return !b || b->isFlyOut;
  }};
  co_await off;
}

std::shared_ptr<bool> PlayOnce(anim::SkeletonAnimation* skeleton, std::string_view animation, bool clearTracks) {
  // Shared with the track: the entry may outlive whoever waits for it.
  auto done = std::make_shared<bool>(false);
  if (!skeleton || !skeleton->valid()) {
    *done = true;
    return done;
  }
  // Clears the other tracks too, not just track 0; the bomb's start animation passes false to skip
  // this.
  if (clearTracks) skeleton->state().ClearTracks();
  anim::TrackEntryPtr entry = skeleton->state().SetAnimation(0, animation, false);
  if (entry) {
    entry->OnComplete([done](anim::TrackEntry&) { *done = true; });
  } else {
    *done = true;
  }
  return done;
}

engine::Routine WaitDone(std::shared_ptr<bool> done) {
  // A missing flag counts as done, and one that is already true needs no wait.
  if (!done || *done) co_return;
  engine::WaitUntil finished{[&done] { return *done; }};
  co_await finished;
}

}  // namespace puzzle
