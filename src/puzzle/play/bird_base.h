#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/timing/routine.h"
#include "economy/skins/skin_types.h"
#include "shell/core/event_dispatcher.h"

namespace anim {
class AnimationState;
class SkeletonAnimation;
}
namespace engine {
class AudioSource;
}
namespace render {
class SpriteRenderer;
}

namespace puzzle {

class StandingBase;

// One bird on the board: its colour, its move lock, its outline, its
// animations, its flights and its sounds. The branches own the birds' order;
// a bird only knows where it flies. A bird lives as long as its level: one
// that has flown off stays off the board with isFlyOut set.
class BirdBase : public engine::Component {
 public:
  static constexpr std::string_view FLY = "fly";
  static constexpr std::string_view GROUNDING = "grounding";
  static constexpr std::string_view IDLE = "idle";
  static constexpr std::string_view PRE_SLEEP = "pre_sleep";
  static constexpr std::string_view SLEEP = "sleep";
  static constexpr std::string_view WAKE_UP = "wakeup";

  // Radius (world units, planar) at which a spawn flight starts its landing.
  static constexpr float kGroundingRadius = 0.7f;
  // Seconds of the last leg of a move, from the approach point to the perch.
  static constexpr float kPerchSeconds = 0.5f;
  // Flight times in a duel are this share of the campaign's.
  static constexpr float kDuelFlightShare = 0.65f;
  // How far a bird flies off, in world units.
  static constexpr float kFlyOutDistance = 10;

  // ---- designer values (the bird template sets them) ----
  int id = 0;  // colour id; -100 while an egg hides the bird
  engine::Ref<anim::SkeletonAnimation> body;
  float speedMove = 5;  // world units per second
  std::string normalMaterial = "normal";
  std::string outlineMaterial = "outline";
  std::string lockOutlineMaterial = "lockOutline";
  std::string birdCallClip = "call";
  std::string birdFlyClip = "fly";
  std::string birdFlyOutClip = "flyOut";
  engine::Ref<engine::AudioSource> audioFlySource;
  engine::Ref<engine::AudioSource> audioSourceIdle;
  engine::Ref<engine::AudioSource> audioCallSource;
  bool isCallSoundIdle = true;
  // The colour mark drawn over the body.
  engine::Ref<render::SpriteRenderer> mark;
  // Draw order of the body on a branch and in the air (the mark one above):
  // a flying bird passes in front of the perched ones.
  int perchedOrder = 5;
  int flyingOrder = 8;

  // ---- run time ----
  bool isFlying = false;
  bool onGround = false;
  std::vector<engine::ObjectRef> extrals;  // obstacles attached to this bird
  bool isFlyOut = false;
  bool isMoveRandom = false;
  bool isInStand = false;

  bool isLockMove() const { return lockMove_ > 0; }
  // true adds one lock; false takes one off, and the last one restores the
  // plain look.
  void SetIsLockMove(bool locked);
  int lockCount() const { return lockMove_; }

  // Spawn: placed at startPoint, flies straight to perchPoint; the level
  // counts the bird as landed after onArrive, or when a move takes it on
  // before then.
  virtual void Init(engine::Vec3 startPoint, engine::Vec3 perchPoint, std::function<void()> onArrive);
  // Flies off a completed branch; onDone when the flight ends.
  virtual void FlyOut(std::function<void()> onDone, bool withSound);
  // One leg, straight to the target (spawn).
  virtual void FlyCome(engine::Vec3 target, std::function<void()> onArrive);
  // Two legs (move, undo): to the approach point, then perches in
  // kPerchSeconds. onArrive runs at the approach point; `branch` shakes when
  // the bird perches.
  virtual void FlyCome(engine::Vec3 approachPoint, engine::Vec3 perchPoint, std::function<void()> onArrive,
                       StandingBase* branch);
  // The landing animation now.
  virtual void GroundingHandle(engine::Vec3 point);
  // The landing animation once the bird is near the point.
  virtual void GroundingHandle2(engine::Vec3 point);
  // An animation of the body ended (a loop end counts).
  virtual void OnAnimEndDone(std::string_view animation);
  virtual void HightLight();
  virtual void DisableOutLine();
  virtual void StopFlySound();
  virtual void PlaySoundIdle();
  virtual void DisableBody();
  virtual void ActiveBody();
  // Scattered by a bomb: the bomb's own bird stays, every other one flies off.
  virtual void FlyOutRandom(BirdBase* bombBird);
  // Clears the tracks and plays; onDone at every completion.
  virtual void PlayAnim(std::string_view name, bool loop, std::function<void()> onDone = {});

  // The bird's look: "skin-1" unless the skin list has an entry for this
  // colour (set by the skins in play).
  void SetSkin();
  void SetSkinWithName(std::string_view skinName);
  // The bird skins in play: the scene's skin controller's list when there
  // is one, else the profile's equipped list.
  static std::vector<economy::BirdSkin> CurrentBirdSkins();

  // Moves the bird under a branch's perch container, drawn as perched.
  void PerchIn(engine::Object* parentBird);

  // Seconds a flight of this planar distance takes.
  float FlightSeconds(float distance) const;

 protected:
  void OnFrame() override;

 private:
  void FaceTowards(engine::Vec3 target);
  void FaceBySide();
  void ClearTracks();
  void PlayBody(std::string_view name, bool loop);
  void ListenToBody();
  void KillTweens();
  void CountStartLanded();
  void MoveToBirdContainer();
  void SetDrawOrder(int order);
  void Listen();
  void OnDisableOutline();
  void OnFlyOutRandom(const shell::EventPayload& payload);
  engine::Routine WaitToGround(engine::Vec3 point);

  int lockMove_ = 0;
  // The start flight is on and the level has not counted this bird yet.
  bool startFlight_ = false;
  float timmerCallSound_ = 0;
  float timmerSoundIdle_ = 0;
  float timmerDelayIdle_ = 4;
  bool listening_ = false;
  engine::RoutineHandle groundingWait_;
  engine::Subscription animCompleted_;
  const anim::AnimationState* listenedState_ = nullptr;
};

}  // namespace puzzle
