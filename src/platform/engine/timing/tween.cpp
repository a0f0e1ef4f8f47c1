/*
 * Animates values over time and arranges such animations into sequences. The factories create a
 * record in the manager and return a light handle of slot and generation, which stops resolving
 * once the record is killed. Each frame Update adds the delta to every playing top-level record
 * and calls Advance, which finds the loop and the eased progress and applies it to a track or
 * moves a sequence's timeline, which in turn advances its children. Callbacks may change anything
 * midway, so Advance rechecks its record after each one, and killed slots are recycled only in
 * Sweep.
 */
#include "platform/engine/timing/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"

namespace engine {

namespace tween_detail {

// Gives the equivalent angle between -180 and 180: 270 becomes -90 and 370 becomes 10.
float ShortestTurn(float degrees) { return std::remainder(degrees, 360.0f); }

}  // namespace tween_detail

namespace {

using tween_detail::Track;
using tween_detail::TweenId;

// Stands for "no slot" in the parent and target-list links.
constexpr uint32_t kNone = 0xffffffffu;
constexpr uint32_t kChunkBits = 8;
// The high bits of a slot pick the chunk and the low 8 bits the item: slot 600 is item 88 of chunk
// 2.
constexpr uint32_t kChunkSize = 1u << kChunkBits;

// Frame deltas are floats; their sums drift by far less than this, and it
// keeps a 0.5 s tween at 1/60 s from ending a frame late.
constexpr double kEpsilon = 1e-5;

// A killed record keeps its slot until Sweep, so references to it held further up the call stack
// stay valid.
enum class State : uint8_t { kFree, kLive, kKilled };
enum class Kind : uint8_t { kTrack, kSequence, kCallback };

// The place of one tween in a sequence. The id carries a generation, so a child that was killed is
// simply skipped.
struct Child {
  TweenId id;
  double at;      // start on the sequence's timeline
  double length;  // delay plus every loop, fixed when added
};

// Runs a stored callback so that it may replace or clear itself, or kill or
// restart its own tween, while it runs.
void Fire(std::function<void()>& stored) {
  if (!stored) return;
  std::function<void()> running;
  // Moved to a local first, so that assigning a new callback does not destroy the one that is
  // executing. It goes back only if nothing was stored meanwhile.
  running.swap(stored);
  running();
  if (!stored) stored.swap(running);
}

// The fraction inside the current loop of a progress that carries the loop
// index (incremental loops); the end of a loop reads as 1, not as the next 0.
float LoopFraction(float progress, float& whole) {
  // 2.25 splits into loop 2 and fraction 0.25, while exactly 2 gives loop 1 and fraction 1. A
  // progress of 0 stays at fraction 0.
  whole = std::floor(progress);
  float f = progress - whole;
  if (f == 0 && whole > 0) {
    whole -= 1;
    f = 1;
  }
  return f;
}

// World move along a Catmull-Rom curve through the points, at even speed.
class PathTrack final : public Track {
 public:
  PathTrack(Object* object, std::vector<Vec3> wayPoints, int resolution)
      : object_(object), wayPoints_(std::move(wayPoints)), resolution_(std::max(1, resolution)) {}

  void Capture(bool relative) override {
    // The start is read at the tween's first step, not when it is made, so the path begins
    // wherever the object stands by then.
    const Vec3 start = object_->position();
    points_.clear();
    points_.push_back(start);
    for (Vec3 p : wayPoints_) points_.push_back(relative ? start + p : p);
    Measure();
  }

  void Apply(float progress) override {
    float whole = 0;
    const float f = LoopFraction(progress, whole);
    // Every finished incremental loop shifts the curve by its start-to-end offset, so the next
    // loop begins where the last one ended.
    object_->SetPosition(At(f) + (points_.back() - points_.front()) * whole);
  }

 private:
  Vec3 Point(int i) const { return points_[std::clamp(i, 0, static_cast<int>(points_.size()) - 1)]; }

  // The end points stand in for the missing neighbours of the first and last segment.
  Vec3 Curve(int segment, float u) const {
    const Vec3 p0 = Point(segment - 1), p1 = Point(segment), p2 = Point(segment + 1), p3 = Point(segment + 2);
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
  }

  // The curve as `resolution_` straight pieces per segment: moving along them
  // by distance keeps the speed even and still passes every way point.
  void Measure() {
    samples_.assign(1, points_.front());
    lengths_.assign(1, 0.0f);
    const int segments = static_cast<int>(points_.size()) - 1;
    for (int s = 0; s < segments; ++s) {
      for (int i = 1; i <= resolution_; ++i) {
        // The last piece of a segment takes the way point itself rather than the computed curve,
        // so rounding cannot make the path miss it.
        const Vec3 q = i == resolution_ ? points_[s + 1]
                                        : Curve(s, static_cast<float>(i) / static_cast<float>(resolution_));
        lengths_.push_back(lengths_.back() + Vec3::Distance(samples_.back(), q));
        samples_.push_back(q);
      }
    }
  }

  Vec3 At(float f) const {
    const float total = lengths_.back();
    // A path of zero length, such as one without way points, has nothing to interpolate and rests
    // on its last point. `points_` always holds at least the start.
    if (f >= 1 || total <= 0) return points_.back();
    if (f <= 0) return points_.front();
    const float distance = f * total;
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    // Finds the piece that holds the distance. With lengths 0, 1, 3 and f = 0.5 the distance is
    // 1.5, the first greater length is at index 2, so i = 1 and the blend is 0.5 / 2 = 0.25.
    const size_t i = std::min(static_cast<size_t>(it - lengths_.begin()), lengths_.size() - 1) - 1;
    const float span = lengths_[i + 1] - lengths_[i];
    return Lerp(samples_[i], samples_[i + 1], span > 0 ? (distance - lengths_[i]) / span : 0);
  }

  Object* object_;
  std::vector<Vec3> wayPoints_;
  int resolution_;
  std::vector<Vec3> points_;
  std::vector<Vec3> samples_;
  std::vector<float> lengths_;  // distance along the pieces to each sample
};

class JumpTrack final : public Track {
 public:
  JumpTrack(Object* object, Vec3 to, float power, int jumps)
      : object_(object), end_(to), power_(power), jumps_(std::max(1, jumps)) {}

  void Capture(bool relative) override {
    start_ = object_->position();
    // The offset is turned into a world position in place, which relies on Capture running once
    // per tween; Advance ensures that with `started`.
    if (relative) end_ = start_ + end_;
  }

  void Apply(float progress) override {
    float whole = 0;
    const float f = LoopFraction(progress, whole);
    // The ground motion takes the whole progress, loop index included, so incremental loops travel
    // on; the hops below use only the fraction.
    Vec3 p = tween_detail::Interpolate(start_, end_, progress);
    const float hops = f * static_cast<float>(jumps_);
    const float hop = f >= 1 ? 0 : hops - std::floor(hops);
    // A parabola that is 0 at both ends of a hop and reaches `power_` in its middle. With 2 jumps,
    // f = 0.25 gives hop 0.5 and 4 * 0.5 * 0.5 = 1, the full height.
    p.y += power_ * 4 * hop * (1 - hop);
    object_->SetPosition(p);
  }

 private:
  Object* object_;
  Vec3 start_;
  Vec3 end_;
  float power_;
  int jumps_;
};

// Swings the local scale around its starting value and brings it back. The loop index is dropped,
// so incremental loops do not add up.
class PunchTrack final : public Track {
 public:
  PunchTrack(Object* object, Vec3 punch, int swings, float elasticity)
      : object_(object), punch_(punch), swings_(std::max(1, swings)), elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {}

  void Capture(bool) override { start_ = object_->localScale(); }

  void Apply(float progress) override {
    float whole = 0;
    const float f = LoopFraction(progress, whole);
    // Sets the captured scale exactly at the end, so no rounding error of the sine stays on the
    // object.
    if (f >= 1) {
      object_->SetLocalScale(start_);
      return;
    }
    float wave = std::sin(f * static_cast<float>(swings_) * kPi);
    // Each swing is half a sine wave, and every second one goes against the punch; elasticity 0
    // removes those, 1 leaves them at full size.
    if (wave < 0) wave *= elasticity_;
    // The factor 1 - f fades the swings out. With 2 swings, f = 0.25 gives a wave of 1 and an
    // offset of 0.75 times the punch.
    object_->SetLocalScale(start_ + punch_ * (wave * (1 - f)));
  }

 private:
  Object* object_;
  Vec3 punch_;
  int swings_;
  float elasticity_;
  Vec3 start_;
};

}  // namespace

// ---- the tween record ----

struct TweenManager::Data {
  // Read on every step.
  uint32_t generation = 1;
  State state = State::kFree;
  Kind kind = Kind::kTrack;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::kRestart;
  bool playing = true;
  bool started = false;  // start value read
  bool completed = false;
  bool autoKill = true;
  bool relative = false;
  bool unscaled = false;
  bool hasTarget = false;
  bool hasGuard = false;
  uint32_t parent = kNone;  // the sequence that drives it
  uint32_t epoch = 0;       // bumped by every outside jump, so a step in progress stops
  int loops = 1;
  float overshoot = kDefaultOvershoot;
  double delay = 0;
  double duration = 0;  // one loop; a sequence: its timeline
  double elapsed = 0;   // since it was made, delay included
  int64_t runFrame = 0;  // the frame it was made or resumed in: that frame's delta is not its time
  int64_t loop = 0;
  int64_t loopsDone = 0;
  double position = 0;  // sequences: where the timeline is inside the loop
  std::unique_ptr<Track> track;
  ObjectRef target;
  Ref<Component> guard;
  // Read on changes only.
  const Object* key = nullptr;
  // Links of a list of the live tweens on one target, by slot; its head is in `byTarget_`.
  uint32_t prevOfTarget = kNone;
  uint32_t nextOfTarget = kNone;
  std::vector<Child> children;
  // Where the last added child starts, or the start of the last appended interval; Join places its
  // tween here.
  double lastAt = 0;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void()> onStepComplete;
  std::string id;
};

// Records are allocated in fixed blocks and never move, so a Data reference stays valid even when
// a callback creates more tweens.
struct TweenManager::Chunk {
  Data items[kChunkSize];
};

// ---- targets ----

TweenTarget::TweenTarget(Object* o) {
  // A null object means a tween without a target, whereas a removed one sets `gone`, which makes
  // Tween::Make return an empty handle.
  if (!o) return;
  if (o->removed()) {  // removed earlier this frame, freed at its end
    gone = true;
    return;
  }
  object = o->ref();
  key = o;
}

// A default reference means no target; only one that once named an object and is now dead counts
// as gone.
TweenTarget::TweenTarget(ObjectRef ref) : object(ref), key(ref.get()), gone(!(ref == ObjectRef()) && !ref.alive()) {}

TweenTarget::TweenTarget(Component* c) {
  if (!c) return;
  if (c->removed()) {
    gone = true;
    return;
  }
  // The tween is listed under the owning object, so KillTarget on that object finds it, while the
  // component is kept as a second condition for staying alive.
  object = c->object().ref();
  key = &c->object();
  component = c->RefAs<Component>();
}

// ---- manager ----

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Does no checking: the slot must be below `slotCount_`. Ids that come from a handle go through
// Resolve first.
TweenManager::Data& TweenManager::At(uint32_t slot) { return chunks_[slot >> kChunkBits]->items[slot & (kChunkSize - 1)]; }
const TweenManager::Data& TweenManager::At(uint32_t slot) const {
  return chunks_[slot >> kChunkBits]->items[slot & (kChunkSize - 1)];
}

TweenManager::Data* TweenManager::Resolve(TweenId id) {
  // Generation 0 is never given to a record. The generation test rejects handles to an earlier
  // user of the slot, and the state test rejects records killed but not yet swept.
  if (id.generation == 0 || id.slot >= slotCount_) return nullptr;
  Data& t = At(id.slot);
  return t.generation == id.generation && t.state == State::kLive ? &t : nullptr;
}

const TweenManager::Data* TweenManager::Resolve(TweenId id) const {
  return const_cast<TweenManager*>(this)->Resolve(id);
}

int64_t TweenManager::FrameNow() const { return time_ ? time_->frameCount() : 0; }

TweenManager::TweenId TweenManager::Create(const TweenTarget& target) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    // A fresh slot is taken only when none is free, and every 256th one needs a new chunk.
    if (slotCount_ % kChunkSize == 0) chunks_.push_back(std::make_unique<Chunk>());
    slot = slotCount_++;
  }
  Data& t = At(slot);
  t.state = State::kLive;
  t.runFrame = FrameNow();
  if (target.key) {
    t.hasTarget = true;
    t.target = target.object;
    Link(slot, target.key);
  }
  if (target.component) {
    t.hasGuard = true;
    t.guard = target.component;
  }
  order_.push_back(slot);
  ++activeCount_;
  return {slot, t.generation};
}

bool TweenManager::TargetAlive(const Data& t) const {
  // A target or guard that was never set does not count against the tween; one that was set must
  // still be alive.
  return (!t.hasTarget || t.target.alive()) && (!t.hasGuard || t.guard.alive());
}

void TweenManager::Link(uint32_t slot, const Object* key) {
  Data& t = At(slot);
  t.key = key;
  t.prevOfTarget = kNone;
  // The newest tween becomes the head of its target's list. The map holds an entry only while that
  // list has members, which HasTweens relies on.
  auto [it, inserted] = byTarget_.try_emplace(key, slot);
  if (inserted) {
    t.nextOfTarget = kNone;
    return;
  }
  t.nextOfTarget = it->second;
  At(it->second).prevOfTarget = slot;
  it->second = slot;
}

void TweenManager::Unlink(uint32_t slot) {
  Data& t = At(slot);
  if (!t.key) return;
  // Three cases: a middle or last member is bypassed, a head hands its place to the next one, and
  // a sole member removes the map entry.
  if (t.prevOfTarget != kNone) {
    At(t.prevOfTarget).nextOfTarget = t.nextOfTarget;
  } else if (t.nextOfTarget != kNone) {
    byTarget_[t.key] = t.nextOfTarget;
  } else {
    byTarget_.erase(t.key);
  }
  if (t.nextOfTarget != kNone) At(t.nextOfTarget).prevOfTarget = t.prevOfTarget;
  t.prevOfTarget = t.nextOfTarget = kNone;
  t.key = nullptr;
}

void TweenManager::Update(const Time& time) {
  time_ = &time;
  const float gameDelta = time.deltaTime();
  const float realDelta = time.unscaledDeltaTime();
  const int64_t frame = time.frameCount();
  // Tweens made during the step join the list after `count` and first step next frame.
  const size_t count = order_.size();
  // Goes by index because a callback may create tweens and make `order_` reallocate.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t slot = order_[i];
    Data& t = At(slot);
    // A tween inside a sequence gets its time from the sequence. It can still be in the list until
    // the next Sweep, so it is skipped here to avoid being stepped twice.
    if (t.state != State::kLive || t.parent != kNone || !t.playing || t.completed) continue;
    if (t.runFrame != frame) t.elapsed += t.unscaled ? realDelta : gameDelta;
    Advance(slot);
  }
  Sweep();
}

// Brings a record to the state that its `elapsed` calls for, firing callbacks on the way; the
// caller sets `elapsed` first. With `forceFinal` it lands on the end of the last loop, or of the
// current loop if endless.
void TweenManager::Advance(uint32_t slot, bool forceFinal) {
  Data& t = At(slot);
  const uint32_t epoch = t.epoch;
  // A callback (or a getter or setter) may kill, complete or restart this tween.
  const auto stillOurs = [&t, epoch] { return t.state == State::kLive && t.epoch == epoch; };
  // Must precede any use of the track, whose getters and setters can hold a raw pointer to the
  // target.
  if (!TargetAlive(t)) {
    Kill(slot, false);
    return;
  }
  const bool nested = t.parent != kNone;
  double pos = t.elapsed - t.delay;
  if (pos < -kEpsilon && !forceFinal) {
    // A child that has already started and is moved back into its delay is held at its start value
    // instead of keeping the value it had.
    if (!t.started || !nested) return;  // still waiting out its delay
    pos = 0;
  }
  pos = std::max(pos, 0.0);
  if (!t.started) {
    // Set before Capture, so the start value is read once even if the getter re-enters. It is
    // never reset, so restarts and rewinds go back to the same start.
    t.started = true;
    if (t.kind == Kind::kTrack) t.track->Capture(t.relative);
    if (!stillOurs()) return;
  }

  const bool endless = t.loops < 0;
  const int64_t loops = std::max(1, t.loops);
  const double d = t.duration;
  int64_t k;
  double local;
  bool final;
  // With no length there is nothing to divide by: the tween goes straight to its end value and
  // finishes, even when endless.
  if (d <= 0) {
    k = endless ? 0 : loops - 1;
    local = 1;
    final = true;
  } else if (!endless && pos >= d * static_cast<double>(loops) - kEpsilon) {
    k = loops - 1;
    local = 1;
    final = true;
  } else if (forceFinal) {  // endless: the end of the current loop
    // A position exactly on a boundary belongs to the loop it ends: with d = 1, position 3 gives k
    // = 2, and so does 2.4.
    k = std::max<int64_t>(0, static_cast<int64_t>(std::ceil((pos - kEpsilon) / d)) - 1);
    local = 1;
    final = true;
  } else {
    // The epsilon lets a position just short of a boundary count as the next loop; `local` then
    // comes out slightly negative and is clamped to 0.
    k = static_cast<int64_t>(std::floor((pos + kEpsilon) / d));
    local = std::clamp((pos - static_cast<double>(k) * d) / d, 0.0, 1.0);
    final = false;
  }

  const bool yoyo = t.loopType == LoopType::kYoyo;
  const bool backward = yoyo && k % 2 == 1;
  // The yoyo return mirrors the time before easing, so it retraces the same curve backward.
  const float eased = Evaluate(t.ease, static_cast<float>(backward ? 1 - local : local), t.overshoot);
  if (t.kind == Kind::kTrack) {
    // The loop index rides in the whole part of the progress: halfway through the third loop of a
    // linear incremental tween the track receives 2.5.
    t.track->Apply(t.loopType == LoopType::kIncremental ? static_cast<float>(k) + eased : eased);
    if (!stillOurs()) return;
  } else if (t.kind == Kind::kSequence) {
    const double p = eased * d;
    // With linear easing, a timeline of 2 s going from 1.8 in one loop to 0.2 in the next moves
    // 1.8 to 2, back to 0, then to 0.2. A yoyo turning at 2 has equal end and start, so nothing is
    // rewound.
    if (k > t.loop) {
      // Close the old loop at its end, then open the new one at its start
      // (a restart loop rewinds everything on the way).
      const bool oldBackward = yoyo && t.loop % 2 == 1;
      const double oldEnd = Evaluate(t.ease, oldBackward ? 0.0f : 1.0f, t.overshoot) * d;
      MoveSequence(slot, t.position, oldEnd);
      if (!stillOurs()) return;
      const double newStart = Evaluate(t.ease, backward ? 1.0f : 0.0f, t.overshoot) * d;
      if (newStart != oldEnd) {
        MoveSequence(slot, oldEnd, newStart);
        if (!stillOurs()) return;
      }
      t.position = newStart;
    }
    MoveSequence(slot, t.position, p);
    if (!stillOurs()) return;
    t.position = p;
  }
  t.loop = k;

  // Counts finished loops: an ordinary step in loop k has k behind it, while a final step includes
  // the loop it ends.
  const int64_t done = final ? (endless ? k + 1 : loops) : k;
  if (done > t.loopsDone) {
    const int64_t crossed = done - t.loopsDone;
    t.loopsDone = done;
    // Fires once per loop crossed, so a long frame that goes from 1 finished loop to 4 calls it
    // three times. The count is stored beforehand, so a callback sees it up to date.
    for (int64_t i = 0; i < crossed && t.onStepComplete; ++i) {
      Fire(t.onStepComplete);
      if (!stillOurs()) return;
    }
  } else {
    t.loopsDone = done;  // a sequence moved it back
  }
  if (t.onUpdate) {
    Fire(t.onUpdate);
    if (!stillOurs()) return;
  }
  if (!final) {
    // A sequence that moves a finished child back reopens it, so its completion can fire again on
    // the next pass.
    t.completed = false;
    return;
  }
  if (t.completed) return;
  // Set before the callback, so calling Complete from inside it does nothing.
  t.completed = true;
  if (t.onComplete) {
    Fire(t.onComplete);
    if (!stillOurs()) return;
  }
  // Children outlive their own end, because the sequence may loop or rewind and need them again;
  // they are killed together with it.
  if (!nested && t.autoKill) Kill(slot, false);
}

// Moves the children from one timeline position to another. Children passed over entirely in one
// move are still brought to their end, so a long frame skips neither values nor callbacks.
void TweenManager::MoveSequence(uint32_t slot, double from, double to) {
  Data& s = At(slot);
  const uint32_t epoch = s.epoch;
  // Forward in the order added; backward in reverse, so tweens of one value
  // that follow each other leave the earlier one's value last.
  const bool forward = to >= from;
  const size_t n = s.children.size();
  for (size_t j = 0; j < n; ++j) {
    const Child c = s.children[forward ? j : n - 1 - j];
    Data* child = Resolve(c.id);
    if (!child) continue;
    double at = to - c.at;
    if (forward) {
      if (at < -kEpsilon) continue;  // not reached yet
      at = std::clamp(at, 0.0, c.length);
      // A child that is already finished is not applied again, which leaves its target free for
      // later children and for other code.
      if (child->completed && at >= c.length - kEpsilon) continue;
      child->elapsed = at;
      Advance(c.id.slot);
    } else {
      // A child that never started has captured no start value, so there is nothing to put back.
      if (!child->started) continue;
      if (at <= kEpsilon) {
        // The move reaches or passes the child's start, so it is reset rather than stepped; the
        // next forward pass can then run its delay and callbacks again.
        if (child->elapsed > 0 || child->completed) PlaceAtStart(c.id.slot);
      } else {
        at = std::min(at, c.length);
        if (child->elapsed == at) continue;
        child->elapsed = at;
        Advance(c.id.slot);
      }
    }
    // The child's callbacks may have killed, restarted or completed this sequence; going on would
    // overwrite the state they set.
    if (s.state != State::kLive || s.epoch != epoch) return;
  }
}

// Puts back the start value and clears the progress, for children recursively. As `elapsed`
// includes the delay, a later run waits it out again.
void TweenManager::PlaceAtStart(uint32_t slot) {
  Data& t = At(slot);
  if (t.started && TargetAlive(t)) {
    if (t.kind == Kind::kTrack) {
      t.track->Apply(0);
    } else if (t.kind == Kind::kSequence) {
      MoveSequence(slot, t.position, 0);
    }
  }
  // The setter just called may have killed the tween.
  if (t.state != State::kLive) return;
  t.elapsed = 0;
  t.position = 0;
  t.loop = 0;
  t.loopsDone = 0;
  t.completed = false;
}

// Retires the record at once but leaves freeing its slot to Sweep. With `complete` it first jumps
// to the end, which runs the completion callbacks.
void TweenManager::Kill(uint32_t slot, bool complete) {
  Data& t = At(slot);
  if (t.state != State::kLive) return;
  if (complete) {
    Complete(slot);
    if (t.state != State::kLive) return;  // auto-kill took it
  }
  // Marked dead before the children are visited, so a repeated kill returns early and the active
  // count drops only once.
  t.state = State::kKilled;
  ++t.epoch;
  --activeCount_;
  Unlink(slot);
  killed_.push_back(slot);
  orderDirty_ = true;
  if (t.kind == Kind::kSequence) {
    for (const Child& c : t.children) {
      if (Resolve(c.id)) Kill(c.id.slot, false);
    }
  }
}

// Sets `elapsed` to the end and steps there. A tween that is already complete is left alone, so
// its callbacks do not repeat.
void TweenManager::Complete(uint32_t slot) {
  Data& t = At(slot);
  if (t.state != State::kLive || t.completed) return;
  // The changed epoch makes an Advance of this tween that is further up the call stack stop when
  // control returns to it.
  ++t.epoch;
  const double d = t.duration;
  if (t.loops < 0 && d > 0) {
    const double pos = std::max(0.0, t.elapsed - t.delay);
    const double k = t.started ? std::floor((pos + kEpsilon) / d) : 0;
    // Endless tweens end at the close of their current loop: with d = 1, delay 0.5 and elapsed 2.9
    // the position is 2.4, k is 2 and elapsed becomes 3.5.
    t.elapsed = t.delay + d * (k + 1);
  } else {
    t.elapsed = t.delay + d * std::max(1, t.loops);
  }
  Advance(slot, true);
}

void TweenManager::Restart(uint32_t slot) {
  Data& t = At(slot);
  ++t.epoch;
  PlaceAtStart(slot);
  if (t.state != State::kLive) return;
  t.playing = true;
  // The frame of the restart does not count as elapsed time, so the tween starts again from
  // exactly 0.
  t.runFrame = FrameNow();
}

void TweenManager::Rewind(uint32_t slot) {
  Data& t = At(slot);
  ++t.epoch;
  PlaceAtStart(slot);
  if (t.state != State::kLive) return;
  // Unlike Restart, the tween waits at its start until Play is called.
  t.playing = false;
}

void TweenManager::Sweep() {
  if (killed_.empty() && !orderDirty_) return;
  // Freeing runs the callbacks' destructors, which may kill more.
  while (!killed_.empty()) {
    std::vector<uint32_t> batch;
    // Takes the list away before walking it, since kills made by destructors append to `killed_`;
    // the outer loop then picks those up.
    batch.swap(killed_);
    for (uint32_t slot : batch) {
      Data& t = At(slot);
      Data old;
      // Exchanging with a fresh record resets every field at once; the old callbacks and track are
      // destroyed at the end of this pass.
      std::swap(t, old);
      // A new generation invalidates the handles to the old tween. On overflow it skips 0, which
      // Resolve treats as no tween.
      t.generation = old.generation + 1 == 0 ? 1 : old.generation + 1;
      free_.push_back(slot);
    }
  }
  std::erase_if(order_, [this](uint32_t slot) {
    const Data& t = At(slot);
    return t.state != State::kLive || t.parent != kNone;
  });
  orderDirty_ = false;
}

void TweenManager::KillTarget(const Object* target, bool complete) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  // Completing runs callbacks, which may change the list: walk a copy.
  std::vector<TweenId> victims;
  for (uint32_t s = it->second; s != kNone; s = At(s).nextOfTarget) victims.push_back({s, At(s).generation});
  for (TweenId id : victims) {
    // Completing an earlier victim may have killed this one, so each id is resolved again before
    // use.
    if (Resolve(id)) Kill(id.slot, complete);
  }
}

void TweenManager::KillById(std::string_view id, bool complete) {
  std::vector<TweenId> victims;
  // Scans all slots, so tweens inside sequences are found as well, unlike KillAll, which takes
  // top-level tweens and lets each sequence take its children along.
  for (uint32_t s = 0; s < slotCount_; ++s) {
    const Data& t = At(s);
    if (t.state == State::kLive && t.id == id) victims.push_back({s, t.generation});
  }
  for (TweenId v : victims) {
    if (Resolve(v)) Kill(v.slot, complete);
  }
}

void TweenManager::KillAll(bool complete) {
  std::vector<TweenId> victims;
  for (uint32_t s : order_) {
    const Data& t = At(s);
    if (t.state == State::kLive && t.parent == kNone) victims.push_back({s, t.generation});
  }
  for (TweenId v : victims) {
    if (Resolve(v)) Kill(v.slot, complete);
  }
}

bool TweenManager::HasTweens(const Object* target) const { return byTarget_.contains(target); }

// ---- sequences ----

void TweenManager::Insert(TweenId sequence, double at, TweenId child, bool join) {
  Data* s = Resolve(sequence);
  Data* c = Resolve(child);
  if (!s || s->kind != Kind::kSequence || !c) return;
  if (s->started || s->elapsed > 0) {
    Log::Warning("A sequence takes tweens only before its first step; this one is left out");
    return;
  }
  bool loop = child == sequence;
  // Walks up through the enclosing sequences: a child found among them would contain itself, and
  // stepping it would never end.
  for (uint32_t p = s->parent; p != kNone && !loop; p = At(p).parent) loop = p == child.slot;
  if (loop || c->parent != kNone || c->started || c->elapsed > 0) {
    Log::Warning("Only a tween that has not stepped and is in no sequence can join one; this one is left out");
    return;
  }
  if (join) at = s->lastAt;
  if (c->loops < 0) {
    Log::Warning("An endless tween inside a sequence plays one loop");
    c->loops = 1;
  }
  // Fixed at this moment, so the child's delay, duration and loops have to be set before it is
  // added. A delay of 0.2 and two loops of 0.5 take 1.2 s.
  const double length = c->delay + c->duration * std::max(1, c->loops);
  c->parent = sequence.slot;
  // Makes the next Sweep drop the child from the top-level list.
  orderDirty_ = true;
  s->children.push_back({child, at, length});
  // The timeline grows to the latest end of its children; a child placed inside it leaves the
  // duration unchanged.
  s->duration = std::max(s->duration, at + length);
  s->lastAt = at;
}

void TweenManager::AddInterval(TweenId sequence, double seconds, bool prepend) {
  Data* s = Resolve(sequence);
  if (!s || s->kind != Kind::kSequence || s->started || seconds <= 0) return;
  if (prepend) {
    // Everything already placed starts later, including the point that Join refers to.
    for (Child& c : s->children) c.at += seconds;
    s->lastAt += seconds;
  } else {
    // A Join after an appended interval starts together with the interval: at a duration of 1,
    // appending 0.5 sets this to 1 and the duration to 1.5.
    s->lastAt = s->duration;
  }
  s->duration += seconds;
}

void TweenManager::AddCallback(TweenId sequence, double at, std::function<void()> fn) {
  Data* s = Resolve(sequence);
  if (!s || s->kind != Kind::kSequence) return;
  // The callback is a tween with no target and zero duration, so it completes, and thereby fires,
  // on the first step that reaches it.
  const TweenId id = Create({});
  Data& c = At(id.slot);
  c.kind = Kind::kCallback;
  c.onComplete = std::move(fn);
  // A negative time means the current end of the timeline.
  Insert(sequence, at < 0 ? Resolve(sequence)->duration : at, id, false);
  // A refused insert leaves the record without a parent, where Update would fire it as a tween of
  // its own.
  if (At(id.slot).parent == kNone) Kill(id.slot, false);  // refused
}

// ---- handles ----

template <typename Self>
Self TweenControls<Self>::SetEase(Ease ease, float overshoot) const {
  // As in the other setters, an empty handle or one whose tween is gone is ignored, so call chains
  // need no checks.
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) {
    t->ease = ease;
    t->overshoot = overshoot;
  }
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetDelay(float seconds) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->delay = std::max(0.0f, seconds);
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetLoops(int loops, LoopType type) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) {
    // Any negative count means endless and is stored as -1; 0 counts as one loop.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
  }
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetRelative(bool relative) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->relative = relative;
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetTimeKind(TimeKind kind) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->unscaled = kind == TimeKind::kReal;
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetAutoKill(bool autoKill) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->autoKill = autoKill;
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetId(std::string id) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->id = std::move(id);
  return self();
}

template <typename Self>
Self TweenControls<Self>::SetTarget(TweenTarget target) const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  if (!t) return self();
  if (target.gone) {
    // Giving a tween a target that is already gone ends it, just as the target's removal would.
    manager_->Kill(id_.slot, false);
    return self();
  }
  // Must come before the new link: Link overwrites the list fields, and the old target's list
  // would be left pointing at this slot.
  manager_->Unlink(id_.slot);
  t->hasTarget = target.key != nullptr;
  t->target = target.object;
  t->hasGuard = static_cast<bool>(target.component);
  t->guard = target.component;
  if (target.key) manager_->Link(id_.slot, target.key);
  return self();
}

template <typename Self>
Self TweenControls<Self>::OnComplete(std::function<void()> fn) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->onComplete = std::move(fn);
  return self();
}

template <typename Self>
Self TweenControls<Self>::OnUpdate(std::function<void()> fn) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->onUpdate = std::move(fn);
  return self();
}

template <typename Self>
Self TweenControls<Self>::OnStepComplete(std::function<void()> fn) const {
  if (auto* t = manager_ ? manager_->Resolve(id_) : nullptr) t->onStepComplete = std::move(fn);
  return self();
}

template <typename Self>
void TweenControls<Self>::Kill(bool complete) const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  // Tweens inside a sequence ignore the playback controls, since the sequence sets their time and
  // would be out of step with them.
  if (t && t->parent == kNone) manager_->Kill(id_.slot, complete);
}

template <typename Self>
void TweenControls<Self>::Complete() const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  if (t && t->parent == kNone) manager_->Complete(id_.slot);
}

template <typename Self>
void TweenControls<Self>::Pause() const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  if (t && t->parent == kNone) t->playing = false;
}

template <typename Self>
void TweenControls<Self>::Play() const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  // A tween that is already playing is left alone; resetting its run frame could cost it the
  // current frame's time.
  if (!t || t->parent != kNone || t->playing) return;
  t->playing = true;
  t->runFrame = manager_->FrameNow();
}

template <typename Self>
void TweenControls<Self>::Restart() const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  if (t && t->parent == kNone) manager_->Restart(id_.slot);
}

template <typename Self>
void TweenControls<Self>::Rewind() const {
  auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  if (t && t->parent == kNone) manager_->Rewind(id_.slot);
}

template <typename Self>
bool TweenControls<Self>::IsActive() const {
  return manager_ && manager_->Resolve(id_);
}

template <typename Self>
bool TweenControls<Self>::IsPlaying() const {
  const auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  return t && t->playing && !t->completed;
}

template <typename Self>
bool TweenControls<Self>::IsComplete() const {
  const auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  return t && t->completed;
}

template <typename Self>
float TweenControls<Self>::Duration() const {
  const auto* t = manager_ ? manager_->Resolve(id_) : nullptr;
  // For a tween this is one loop without the delay; for a sequence it is one pass of the timeline.
  return t ? static_cast<float>(t->duration) : 0.0f;
}

// The member bodies exist only in this source file, so both handle types are instantiated here for
// the code that uses them.
template class TweenControls<Tween>;
template class TweenControls<Sequence>;

// ---- factories ----

Tween Tween::Make(const TweenTarget& target, std::unique_ptr<Track> track, float duration) {
  if (target.gone) return {};
  if (!target.key && !Engine::HasCurrent()) {
    Log::Error("A tween needs a running engine");
    return {};
  }
  // A target brings its own engine; without one the current engine's manager is used, which is why
  // its presence is checked above.
  TweenManager& manager = target.key ? target.key->engine().tweens() : Engine::Current().tweens();
  const TweenId id = manager.Create(target);
  TweenManager::Data& t = manager.At(id.slot);
  t.track = std::move(track);
  t.duration = std::max(0.0f, duration);
  return Tween(&manager, id);
}

// Has no target, so it runs until it ends or is killed. The getter returns the fixed `from`, since
// there is no property to read.
Tween Tween::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
  return To(
      nullptr, [from] { return from; },
      [fn = std::move(onUpdate)](float v) {
        if (fn) fn(v);
      },
      to, duration);
}

Tween Tween::Move(Object* o, Vec3 to, float duration) {
  if (!o) return {};
  // The lambdas hold the raw pointer and rely on the target check at the top of Advance to keep
  // them from running once the object is gone.
  return To(o, [o] { return o->position(); }, [o](Vec3 v) { o->SetPosition(v); }, to, duration);
}

Tween Tween::MoveX(Object* o, float x, float duration) {
  if (!o) return {};
  return To(
      o, [o] { return o->position().x; },
      [o](float v) {
        // Reads the position afresh on each step and replaces one axis, so tweens on X and Y or
        // other code can move the rest at the same time.
        Vec3 p = o->position();
        p.x = v;
        o->SetPosition(p);
      },
      x, duration);
}

Tween Tween::MoveY(Object* o, float y, float duration) {
  if (!o) return {};
  return To(
      o, [o] { return o->position().y; },
      [o](float v) {
        Vec3 p = o->position();
        p.y = v;
        o->SetPosition(p);
      },
      y, duration);
}

Tween Tween::LocalMove(Object* o, Vec3 to, float duration) {
  if (!o) return {};
  return To(o, [o] { return o->localPosition(); }, [o](Vec3 v) { o->SetLocalPosition(v); }, to, duration);
}

Tween Tween::LocalMoveX(Object* o, float x, float duration) {
  if (!o) return {};
  return To(
      o, [o] { return o->transform().localPosition.x; }, [o](float v) { o->transform().localPosition.x = v; }, x,
      duration);
}

Tween Tween::LocalMoveY(Object* o, float y, float duration) {
  if (!o) return {};
  return To(
      o, [o] { return o->transform().localPosition.y; }, [o](float v) { o->transform().localPosition.y = v; }, y,
      duration);
}

Tween Tween::Scale(Object* o, float to, float duration) { return Scale(o, Vec3{to, to, to}, duration); }

Tween Tween::Scale(Object* o, Vec3 to, float duration) {
  if (!o) return {};
  return To(o, [o] { return o->localScale(); }, [o](Vec3 v) { o->SetLocalScale(v); }, to, duration);
}

namespace {

template <typename Get, typename Set>
std::unique_ptr<Track> AngleTrack(Get get, Set set, float degrees, RotateMode mode) {
  return std::make_unique<tween_detail::ValueTrack<float, Get, Set>>(std::move(get), std::move(set), degrees,
                                                                     mode == RotateMode::kFast);
}

}  // namespace

Tween Tween::Rotate(Object* o, float degrees, float duration, RotateMode mode) {
  if (!o) return {};
  return Make(o, AngleTrack([o] { return o->rotation(); }, [o](float v) { o->SetRotation(v); }, degrees, mode),
              duration);
}

Tween Tween::LocalRotate(Object* o, float degrees, float duration, RotateMode mode) {
  if (!o) return {};
  return Make(
      o, AngleTrack([o] { return o->localRotation(); }, [o](float v) { o->SetLocalRotation(v); }, degrees, mode),
      duration);
}

Tween Tween::Path(Object* o, std::vector<Vec3> wayPoints, float duration, int resolution) {
  if (!o) return {};
  return Make(o, std::make_unique<PathTrack>(o, std::move(wayPoints), resolution), duration);
}

Tween Tween::Jump(Object* o, Vec3 to, float power, int jumps, float duration) {
  if (!o) return {};
  return Make(o, std::make_unique<JumpTrack>(o, to, power, jumps), duration);
}

Tween Tween::PunchScale(Object* o, Vec3 punch, float duration, int vibrato, float elasticity) {
  if (!o) return {};
  // `vibrato` counts swings per second: 10 over 0.3 s makes 3. PunchTrack raises a result of 0 to
  // one swing.
  const int swings = static_cast<int>(std::lround(static_cast<float>(vibrato) * std::max(duration, 0.0f)));
  // The track shapes its own swing and fade, so time is fed to it evenly.
  return Make(o, std::make_unique<PunchTrack>(o, punch, swings, elasticity), duration).SetEase(Ease::kLinear);
}

Sequence Sequence::Make() {
  if (!Engine::HasCurrent()) {
    Log::Error("A sequence needs a running engine");
    return {};
  }
  TweenManager& manager = Engine::Current().tweens();
  const auto id = manager.Create({});
  TweenManager::Data& t = manager.At(id.slot);
  t.kind = Kind::kSequence;
  // Linear keeps children at their own pace; another ease would bend the whole timeline, since it
  // applies to the position inside it.
  t.ease = Ease::kLinear;
  return Sequence(&manager, id);
}

Sequence Sequence::Append(Tween tween) const {
  if (!manager_) return *this;
  const auto* s = manager_->Resolve(id_);
  if (s) manager_->Insert(id_, s->duration, tween.id_, false);
  return *this;
}

Sequence Sequence::Join(Tween tween) const {
  // The 0 is a placeholder: with the join flag set, Insert takes the start of the last added item
  // instead.
  if (manager_) manager_->Insert(id_, 0, tween.id_, true);
  return *this;
}

Sequence Sequence::Insert(float seconds, Tween tween) const {
  if (manager_) manager_->Insert(id_, std::max(0.0f, seconds), tween.id_, false);
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  if (manager_) manager_->AddInterval(id_, seconds, false);
  return *this;
}

Sequence Sequence::PrependInterval(float seconds) const {
  if (manager_) manager_->AddInterval(id_, seconds, true);
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  if (manager_) manager_->AddCallback(id_, -1, std::move(fn));
  return *this;
}

Sequence Sequence::InsertCallback(float seconds, std::function<void()> fn) const {
  // Clamped because AddCallback reads a negative time as "at the end".
  if (manager_) manager_->AddCallback(id_, std::max(0.0f, seconds), std::move(fn));
  return *this;
}

// ---- designer component ----

bool TweenAnimation::Build() {
  if (tween_.IsActive()) return true;
  if (!factory) return false;
  tween_ = factory(object());
  if (!tween_.IsActive()) return false;
  // Kept after it completes, so Restart and Rewind can reuse the same tween with the start value
  // it first captured.
  tween_.SetAutoKill(false).SetUnscaled(ignoreTimeScale);
  if (onComplete_) tween_.OnComplete(onComplete_);
  return true;
}

void TweenAnimation::Play() {
  if (Build()) tween_.Play();
}

void TweenAnimation::Pause() { tween_.Pause(); }

void TweenAnimation::Restart() {
  if (tween_.IsActive()) {
    tween_.Restart();
  } else {
    // A new record starts out playing, so building it is enough unless the factory paused it.
    Build();
  }
}

void TweenAnimation::Rewind() { tween_.Rewind(); }

void TweenAnimation::Complete() { tween_.Complete(); }

void TweenAnimation::Kill() {
  tween_.Kill();
  // With the handle cleared, the next Play or Restart asks the factory for a new tween.
  tween_ = {};
}

void TweenAnimation::SetIgnoreTimeScale(bool ignore) {
  ignoreTimeScale = ignore;
  // The stored flag serves later builds; this call changes the present tween and does nothing if
  // there is none.
  tween_.SetUnscaled(ignore);
}

void TweenAnimation::SetOnComplete(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  // Passes a copy and keeps the original, so a tween built later gets the callback too.
  tween_.OnComplete(onComplete_);
}

void TweenAnimation::OnShown() {
  if (autoPlay) Restart();
}

// Only pauses, so Play can resume from the same place; with `autoPlay`, showing the object again
// starts over.
void TweenAnimation::OnHidden() { Pause(); }

void TweenAnimation::OnRemoved() { Kill(); }

}  // namespace engine
