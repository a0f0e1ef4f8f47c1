/*
 * Runs a countdown obstacle that hangs on a bird. Init arms the count and starts WaitWarning,
 * while Appear, started by PlayAnimAppear, shows the bomb and carries it to its bird; warning_ and
 * badgeShown_ settle which of these two routines starts the badge's pulse. In state Life the bomb
 * gets its moves through CheckExtralHandle, which either defuses it or takes one step off the
 * count. Defusing leads to PlayAnimEnd; a count of 0 leads to EndExtral(false) and, after a delay,
 * to the lose popup or a new duel wave.
 */
#include "puzzle/obstacles/boom_extral.h"

#include <algorithm>
#include <sstream>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/text.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/board_sounds.h"
#include "puzzle/obstacles/extral_flights.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/tutorial/tutorial_controller.h"
#include "shell/popups/base_box.h"
#include "shell/core/event_dispatcher.h"

namespace puzzle {

namespace {

constexpr engine::Color kWarnColour{1, 0, 0, 1};

void SetActive(const engine::ObjectRef& ref, bool active) {
  if (engine::Object* o = ref.get()) o->SetActive(active);
}

}  // namespace

// A stream prints 5.0f as "5" and 2.5f as "2.5", where std::to_string would give "5.000000".
std::string BoomExtral::CountText(float count) {
  std::ostringstream out;
  out << count;
  return out.str();
}

void BoomExtral::ShowCount() {
  if (ui::Text* label = coolDownTxt.get()) label->SetText(CountText(timeCoolDown));
}

void BoomExtral::PlayBoom(const std::string& clip) const { PlayOneShot(clip, audioBoomSource.get()); }

void BoomExtral::Init(const ExtralPlayData& record, int index) {
  ExtralPlayBase::Init(record, index);
  // The base Init has to run first: startCoolDown() reads the record that it copies into data. A
  // record without values starts at 0, so the first counted move explodes the bomb.
  timeCoolDown = startCoolDown();
  ShowCount();
  if (engine::Object* badge = coolDownObj.get()) {
    engine().tweens().KillTarget(badge);
    badge->SetLocalScale(0.0f);
  }
  SetActive(body, false);
  SetActive(fxFuse, false);
  SetActive(fxExplosion, false);
  // The watch starts here and not in Appear, so a bomb with a start of 5 or less can already be in
  // its warning when it shows.
  StartRoutine(WaitWarning());
}

void BoomExtral::PulseBody(float scale, float seconds) {
  engine::Object* view = body.get();
  if (!view) return;
  // One pulse at a time: the later one replaces the other.
  engine().tweens().KillTarget(view);
  // The yoyo swings back to the scale it started from, so a body caught at 1.05 by the kill would
  // otherwise keep 1.05 as its low end.
  view->SetLocalScale(1.0f);
  engine::Tween::Scale(view, scale, seconds).SetLoops(-1, engine::LoopType::kYoyo);
}

void BoomExtral::PulseBadge() {
  engine::Object* badge = coolDownObj.get();
  if (!badge) return;
  // Between its full size and a little more: a pulse from where the badge
  // stood before the bomb showed would make the count vanish on every beat.
  engine().tweens().KillTarget(badge);
  badge->SetLocalScale(1.0f);
  engine::Tween::Scale(badge, 1.2f, 0.25f).SetLoops(-1, engine::LoopType::kYoyo);
}

engine::Routine BoomExtral::WaitWarning() {
  // Checked against the live count: a start of 8 gives the warning after three counted moves.
  engine::WaitUntil low{[this] { return timeCoolDown <= kWarnAt; }};
  co_await low;
  warning_ = true;
  // Before the badge has been shown its pulse is left to Appear, which looks at warning_ once it
  // has set badgeShown_.
  if (badgeShown_) PulseBadge();
  if (ui::Text* label = coolDownTxt.get()) {
    engine::Tween::To(
        engine::TweenTarget(static_cast<engine::Component*>(label)), [label] { return label->color; },
        [label](engine::Color c) { label->color = c; }, kWarnColour, 0.25f)
        .SetLoops(-1, engine::LoopType::kYoyo);
  }
  PulseBody(1.1f, 0.35f);
}

void BoomExtral::PlayAnimAppear() {
  ExtralPlayBase::PlayAnimAppear();
  StartRoutine(Appear());
}

// Waits for the bird to land, plays the start animation at triple size in the middle of the bird
// layer, then flies to the bird and hangs under it. The bird may vanish during a wait, so
// birdParent is read again after the waits; without a bird the flight is skipped, but the bomb
// still becomes ready.
engine::Routine BoomExtral::Appear() {
  engine::Routine grounded = WaitOnGround(birdParent);
  co_await grounded;
  BirdBase* bird = birdParent.get();
  engine::Object& self = object();
  SetActive(body, true);
  if (Level* lvl = ActiveLevel()) {
    if (engine::Object* layer = lvl->birdParent.get()) {
      self.SetParent(layer);
      self.SetAsLastSibling();
    }
  }
  engine().tweens().KillTarget(&self);
  self.SetLocalPosition({});
  self.SetLocalScale(3.0f);
  PlayBoom(beepClip);
  if (anim::SkeletonAnimation* ske = boomSke.get(); ske && ske->valid()) {
    engine::Routine started = WaitDone(PlayOnce(ske, "start", false));
    co_await started;
    ske->state().SetAnimation(0, "idle", true);
  }
  // With the warning on, WaitWarning has already started the faster 0.35 s pulse, and a call here
  // would replace it.
  if (!warning_) PulseBody(1.1f, 0.7f);
  SetActive(fxFuse, true);
  // Set before warning_ is tested, with no wait in between: if the warning comes later,
  // WaitWarning finds the flag and starts the pulse itself.
  badgeShown_ = true;
  if (warning_) {
    PulseBadge();
  } else if (engine::Object* badge = coolDownObj.get()) {
    engine::Tween::Scale(badge, 1.0f, 0.05f);
  }
  co_await engine::Wait{0.05f};
  bird = birdParent.get();
  if (bird) {
    engine::Tween::Move(&self, bird->object().position(), 0.25f);
    // The scale ends just before the 0.25 s move, so the bomb lands at its final size.
    engine::Tween::Scale(&self, 1.0f, 0.2375f);
    co_await engine::Wait{0.25f};
  }
  AnnounceShown(false);
  if (BirdBase* owner = birdParent.get()) {
    // Tweens still running would go on writing position and scale over the values set under the
    // new parent.
    engine().tweens().KillTarget(&self);
    self.SetParent(&owner->object());
    self.SetLocalPosition({});
    self.SetLocalScale(1.0f);
  }
  // IsExtralsReady stays false until this is set.
  isReady = true;
}

// Only a flown-off group of the bomb's own colour defuses it. Whatever else is reported, including
// another colour flying off, costs one step.
void BoomExtral::CheckExtralHandle(BirdBase* bird, StandingBase* /*stand*/, bool isFlyOut) {
  const BirdBase* own = birdParent.get();
  if (isFlyOut && bird && own && bird->id == own->id) {
    // Set at once, although the end waits for the bird to leave: moves made in the meantime no
    // longer reach the countdown.
    state = StateExtral::Success;
    StartSuccess(EndOnceFlownOff(birdParent));
    return;
  }
  ActiveCoolDown();
}

void BoomExtral::ActiveCoolDown() {
  timeCoolDown -= 1;
  PlayBoom(beepClip);
  if (timeCoolDown <= 0) {
    // Held at 0 so that the label, written after EndExtral, never shows a negative count.
    timeCoolDown = 0;
    EndExtral(false);
  }
  ShowCount();
}

void BoomExtral::ReturnExtralHandle() {
  // Gives back the step of a move taken back, but never more than the start: with a start of 10, 9
  // becomes 10 and 10 stays 10.
  timeCoolDown = std::min(timeCoolDown + 1, startCoolDown());
  ShowCount();
}

// Plays the defused end. The state must already be Success, because the base call at the bottom
// makes the controller count the finished obstacles, and it does so without waiting for the fall
// animation.
void BoomExtral::PlayAnimEnd() {
  engine::Log::Info("=============== Boom Done ");
  SetActive(coolDownObj, false);
  SetActive(fxFuse, false);
  if (engine::Object* view = body.get()) {
    engine().tweens().KillTarget(view);
    view->SetLocalScale(1.0f);
  }
  if (anim::SkeletonAnimation* ske = boomSke.get(); ske && ske->valid()) {
    ske->state().ClearTracks();
    anim::TrackEntryPtr entry = ske->state().SetAnimation(0, "fall", false);
    if (entry) {
      // The callback holds a reference and not a pointer, since the body may be gone by the time
      // the animation completes.
      entry->OnComplete([view = body](anim::TrackEntry&) {
        if (engine::Object* o = view.get()) o->SetActive(false);
      });
    }
  } else {
    SetActive(body, false);
  }
  ExtralPlayBase::PlayAnimEnd();
}

void BoomExtral::EndExtral(bool isDone) {
  // Moves the state out of Life first, so that neither further moves nor the destroy button act on
  // a bomb that has gone off.
  ExtralPlayBase::EndExtral(isDone);
  if (isDone) return;
  engine::Log::Info("============= Boom Lose");
  SetActive(fxFuse, false);
  SetActive(fxExplosion, true);
  if (GamePlayController* root = GamePlayController::Instance()) root->state = StateGame::Lose;
  BirdBase* own = birdParent.get();
  if (own) own->DisableBody();
  SetActive(body, false);
  PlayBoom(explosionClip);
  // Listeners get the bomb's bird, or an empty reference when it is gone.
  const shell::EventPayload payload = own ? own->RefAs<BirdBase>() : engine::Ref<BirdBase>{};
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::FLY_OUT_RANDOM, payload);
  StartRoutine(LoseAfterDelay());
}

engine::Routine BoomExtral::LoseAfterDelay() {
  co_await engine::Wait{kLoseDelay};
  // A duel goes on with a fresh wave and shows no lose popup.
  if (CurrentModeGame() == ModeGame::PvP1) {
    LoseBoomPvP();
    co_return;
  }
  const LevelEndPopups& popups = LevelEnd();
  if (!popups.loseBox) co_return;
  if (shell::BaseBox* box = popups.loseBox()) box->Show();
}

void BoomExtral::LoseBoomPvP() {
  // Takes back the DisableBody of EndExtral, as the duel continues.
  if (BirdBase* own = birdParent.get()) own->ActiveBody();
  if (Level* lvl = ActiveLevel()) lvl->numStandsInited = 0;
  // Must come before ReplayWave: it empties the obstacle list and reopens SpawnExtrals, which
  // otherwise returns at once. It also runs ResetExtral on this bomb, so nothing below uses the
  // bomb's own members.
  if (ExtralPlayController* manager = controller()) manager->DestroyAllExtral();
  // The duel's match lays the wave out again.
  if (GamePlayController* root = GamePlayController::Instance()) {
    if (MatchControllerBase* match = root->pvp1Controller.get()) match->ReplayWave();
  }
}

void BoomExtral::ResetExtral() { object().Destroy(); }

}  // namespace puzzle
