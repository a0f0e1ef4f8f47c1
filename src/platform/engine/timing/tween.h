#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/timing/ease.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/scheduler.h"

namespace engine {

class Object;
class Time;
class TweenManager;

// How the loops after the first one run: again from the start, back and
// forth, or each one carrying on from where the last ended.
enum class LoopType : uint8_t { kRestart, kYoyo, kIncremental };

// kFast turns the short way round (at most 180 degrees); kFastBeyond360 turns
// by exactly the difference asked for, so +180 steps keep turning.
enum class RotateMode : uint8_t { kFast, kFastBeyond360 };

// The ease every tween starts with unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::kOutQuad;

// What a tween works on. KillTarget finds tweens by `key`; a tween whose
// object (or component) is gone stops at once and never touches it again.
struct TweenTarget {
  TweenTarget() = default;
  TweenTarget(std::nullptr_t) {}
  TweenTarget(Object* object);
  TweenTarget(ObjectRef object);
  // Lives while both the component and its object live; killed with the object.
  TweenTarget(Component* component);

  ObjectRef object;
  Ref<Component> component;
  const Object* key = nullptr;
  bool gone = false;  // a handle to something already removed
};

namespace tween_detail {

template <typename T>
concept Tweenable = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
                    std::same_as<T, Color>;

inline float Add(float a, float b) { return a + b; }
inline Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
inline Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
inline Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

// Exactly `b` at the end of the first loop, so completion lands on the value
// asked for; past 1 (incremental loops) it carries on along the same line.
template <typename T>
T Interpolate(T a, T b, float progress) {
  return progress == 1.0f ? b : Lerp(a, b, progress);
}

// The turn from `degrees` that ends at the same angle, in -180..180.
float ShortestTurn(float degrees);

// The part of a tween that reads and writes its target's value.
class Track {
 public:
  virtual ~Track() = default;
  // Reads the start value (the first step after the delay); a relative tween
  // turns its end into an offset from that start.
  virtual void Capture(bool relative) = 0;
  // Writes the value at `progress`: eased 0..1 within a loop, plus the loop
  // index for incremental loops.
  virtual void Apply(float progress) = 0;
};

template <typename T, typename Get, typename Set>
class ValueTrack final : public Track {
 public:
  ValueTrack(Get get, Set set, T end, bool shortestAngle)
      : get_(std::move(get)), set_(std::move(set)), end_(end), shortestAngle_(shortestAngle) {}

  void Capture(bool relative) override {
    start_ = static_cast<T>(get_());
    if (relative) end_ = Add(start_, end_);
    if constexpr (std::same_as<T, float>) {
      if (shortestAngle_) end_ = start_ + ShortestTurn(end_ - start_);
    }
  }
  void Apply(float progress) override { set_(Interpolate(start_, end_, progress)); }

 private:
  Get get_;
  Set set_;
  T start_{};
  T end_;
  bool shortestAngle_;
};

struct TweenId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 never names a tween
  bool operator==(const TweenId&) const = default;
};

}  // namespace tween_detail

// The controls shared by Tween and Sequence. Every call on a handle whose
// tween has ended (killed, or completed with auto-kill) does nothing.
// A tween placed in a sequence is driven by it: its own controls are ignored.
template <typename Self>
class TweenControls {
 public:
  // The ease of each loop (a sequence eases its whole timeline; it starts linear).
  Self SetEase(Ease ease, float overshoot = kDefaultOvershoot) const;
  // Seconds before the first loop; the start value is read when it is over.
  Self SetDelay(float seconds) const;
  // -1: endless. Inside a sequence endless loops count as one.
  Self SetLoops(int loops, LoopType type = LoopType::kRestart) const;
  // The end value is an offset from the start value.
  Self SetRelative(bool relative = true) const;
  // kReal runs while the time scale is 0 (popups, toasts, overlays).
  Self SetTimeKind(TimeKind kind) const;
  Self SetUnscaled(bool unscaled = true) const { return SetTimeKind(unscaled ? TimeKind::kReal : TimeKind::kGame); }
  // false keeps the tween after it completes, so it can be rewound or restarted.
  Self SetAutoKill(bool autoKill) const;
  Self SetId(std::string id) const;
  // Ties a tween (or a sequence) to an object for KillTarget and removal.
  Self SetTarget(TweenTarget target) const;
  // After the final value is set; once per completion.
  Self OnComplete(std::function<void()> fn) const;
  // After every step that moved the value.
  Self OnUpdate(std::function<void()> fn) const;
  // After each loop ends (the last one too, before OnComplete).
  Self OnStepComplete(std::function<void()> fn) const;

  // Without `complete` the value stays where it is and OnComplete does not run;
  // with it the tween jumps to its end and OnComplete runs first.
  void Kill(bool complete = false) const;
  // Jumps to the end (of the current loop when endless) and runs OnComplete.
  void Complete() const;
  void Pause() const;
  void Play() const;
  // Back to the start (delay included) and playing again.
  void Restart() const;
  // Back to the start values, paused.
  void Rewind() const;

  // Not killed (a completed tween kept with SetAutoKill(false) is still active).
  bool IsActive() const;
  // Active, not paused and not completed.
  bool IsPlaying() const;
  bool IsComplete() const;
  // One loop, in seconds (a sequence: its whole timeline).
  float Duration() const;

  bool operator==(const TweenControls& other) const { return manager_ == other.manager_ && id_ == other.id_; }

 protected:
  friend class TweenManager;
  friend class Sequence;
  TweenControls() = default;
  TweenControls(TweenManager* manager, tween_detail::TweenId id) : manager_(manager), id_(id) {}
  const Self& self() const { return static_cast<const Self&>(*this); }

  TweenManager* manager_ = nullptr;
  tween_detail::TweenId id_;
};

// A handle (cheap to copy) to a tween run by the engine's TweenManager.
// A tween's clock starts in the frame it is made: made before the tween step,
// it sets its start value in that step and moves from the next frame; made
// later in the frame, it first steps in the next frame. Completion lands
// exactly on the end value; OnComplete runs once, after it is set.
class Tween : public TweenControls<Tween> {
 public:
  Tween() = default;

  // The core every other tween is built on: reads the start with `getter`,
  // writes with `setter`. T is float, Vec2, Vec3 or Color.
  template <typename T, typename Get, typename Set>
    requires tween_detail::Tweenable<T> && std::is_invocable_r_v<T, Get&> && std::is_invocable_v<Set&, T>
  static Tween To(TweenTarget target, Get getter, Set setter, T end, float duration);

  // A plain number; `onUpdate` gets every value.
  static Tween Value(float from, float to, float duration, std::function<void(float)> onUpdate);

  // World position.
  static Tween Move(Object* target, Vec3 to, float duration);
  static Tween MoveX(Object* target, float x, float duration);
  static Tween MoveY(Object* target, float y, float duration);
  static Tween LocalMove(Object* target, Vec3 to, float duration);
  static Tween LocalMoveX(Object* target, float x, float duration);
  static Tween LocalMoveY(Object* target, float y, float duration);
  // Local scale.
  static Tween Scale(Object* target, float to, float duration);
  static Tween Scale(Object* target, Vec3 to, float duration);
  // Rotation about z in degrees, world or local.
  static Tween Rotate(Object* target, float degrees, float duration, RotateMode mode = RotateMode::kFast);
  static Tween LocalRotate(Object* target, float degrees, float duration, RotateMode mode = RotateMode::kFast);
  // World move from where the object is through `wayPoints` along a
  // Catmull-Rom curve at even speed; `resolution` samples per segment measure it.
  static Tween Path(Object* target, std::vector<Vec3> wayPoints, float duration, int resolution = 10);
  // World move to `to` in `jumps` hops of `power` height (up is +y).
  static Tween Jump(Object* target, Vec3 to, float power, int jumps, float duration);
  // Local scale kicked by `punch` and shaken back to where it was: `vibrato`
  // swings a second, negative swings scaled by `elasticity` (0..1). Linear ease.
  static Tween PunchScale(Object* target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);

 private:
  friend class TweenManager;
  friend class Sequence;
  Tween(TweenManager* manager, tween_detail::TweenId id) : TweenControls(manager, id) {}
  static Tween Make(const TweenTarget& target, std::unique_ptr<tween_detail::Track> track, float duration);
};

// Tweens on one timeline, played as one tween. Add tweens before the
// sequence first steps, and only tweens that have not stepped yet.
class Sequence : public TweenControls<Sequence> {
 public:
  Sequence() = default;
  // A new, empty sequence in the current engine.
  static Sequence Make();

  // At the end of the timeline.
  Sequence Append(Tween tween) const;
  Sequence Append(Sequence sequence) const { return Append(Tween(sequence)); }
  // At the same time as the last thing added.
  Sequence Join(Tween tween) const;
  Sequence Join(Sequence sequence) const { return Join(Tween(sequence)); }
  // At `seconds` from the start of the timeline.
  Sequence Insert(float seconds, Tween tween) const;
  Sequence AppendInterval(float seconds) const;
  // Shifts everything later by `seconds`.
  Sequence PrependInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float seconds, std::function<void()> fn) const;

  operator Tween() const { return Tween(manager_, id_); }

 private:
  friend class TweenManager;
  Sequence(TweenManager* manager, tween_detail::TweenId id) : TweenControls(manager, id) {}
};

extern template class TweenControls<Tween>;
extern template class TweenControls<Sequence>;

// Runs every tween: step 8 of the frame, in the order the tweens were made.
// Tweens live in fixed chunks that never move, so callbacks may make and kill
// tweens freely; killed ones are freed after the step.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void Update(const Time& time);
  // Kills every tween on `target`, completing them first when asked. Tweens
  // inside a sequence are dropped from it; the sequence plays on.
  void KillTarget(const Object* target, bool complete = false);
  void KillById(std::string_view id, bool complete = false);
  void KillAll(bool complete = false);
  bool HasTweens(const Object* target) const;
  // Tweens not yet killed, those inside sequences included.
  size_t activeCount() const { return activeCount_; }

 private:
  template <typename Self>
  friend class TweenControls;
  friend class Tween;
  friend class Sequence;
  struct Data;
  struct Chunk;
  using TweenId = tween_detail::TweenId;

  // Handles.
  Data* Resolve(TweenId id);
  const Data* Resolve(TweenId id) const;
  Data& At(uint32_t slot);
  const Data& At(uint32_t slot) const;
  TweenId Create(const TweenTarget& target);
  int64_t FrameNow() const;

  // Stepping.
  void Advance(uint32_t slot, bool forceFinal = false);
  void MoveSequence(uint32_t slot, double from, double to);
  void PlaceAtStart(uint32_t slot);
  bool TargetAlive(const Data& t) const;

  // Control.
  void Kill(uint32_t slot, bool complete);
  void Complete(uint32_t slot);
  void Restart(uint32_t slot);
  void Rewind(uint32_t slot);
  void Link(uint32_t slot, const Object* key);
  void Unlink(uint32_t slot);
  void Sweep();

  // Sequences.
  void Insert(TweenId sequence, double at, TweenId child, bool join);
  void AddInterval(TweenId sequence, double seconds, bool prepend);
  void AddCallback(TweenId sequence, double at, std::function<void()> fn);

  std::vector<std::unique_ptr<Chunk>> chunks_;
  uint32_t slotCount_ = 0;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> order_;   // top-level tweens in the order made
  std::vector<uint32_t> killed_;  // freed by the next sweep
  bool orderDirty_ = false;
  std::unordered_map<const Object*, uint32_t> byTarget_;  // first tween of each target
  size_t activeCount_ = 0;
  const Time* time_ = nullptr;
};

// A designer tween on an object: `factory` (set by the builder) makes the
// tween, which is kept after it completes so it can be played again.
// Showing the object plays it from the start when `autoPlay` is set; hiding
// it pauses it.
class TweenAnimation : public Component {
 public:
  using Factory = std::function<Tween(Object& self)>;

  Factory factory;
  bool autoPlay = true;
  bool ignoreTimeScale = false;

  void Play();
  void Pause();
  void Restart();
  void Rewind();
  void Complete();
  void Kill();
  bool IsPlaying() const { return tween_.IsPlaying(); }
  // Takes effect at once on a tween already made.
  void SetIgnoreTimeScale(bool ignore);
  // Runs each time the tween completes (a tween made later gets it too).
  void SetOnComplete(std::function<void()> fn);
  Tween tween() const { return tween_; }

 protected:
  void OnShown() override;
  void OnHidden() override;
  void OnRemoved() override;

 private:
  bool Build();
  Tween tween_;
  std::function<void()> onComplete_;
};

// ---- templates ----

template <typename T, typename Get, typename Set>
  requires tween_detail::Tweenable<T> && std::is_invocable_r_v<T, Get&> && std::is_invocable_v<Set&, T>
Tween Tween::To(TweenTarget target, Get getter, Set setter, T end, float duration) {
  return Make(target,
              std::make_unique<tween_detail::ValueTrack<T, Get, Set>>(std::move(getter), std::move(setter), end, false),
              duration);
}

}  // namespace engine
