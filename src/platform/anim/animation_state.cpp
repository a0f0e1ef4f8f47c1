/*
 * Plays skeleton animations on numbered tracks, each with a current entry and a queue behind it.
 * Public calls and Update change the tracks and append what happened to pending_; Drain calls the
 * listeners afterwards, when no track is half changed. Advance moves one entry's time, counting
 * loop ends and finding the named events passed, while Update decides when the next queued entry
 * takes over. Apply only reads the result to pose a skeleton.
 */
#include "platform/anim/animation_state.h"

#include <algorithm>

#include "platform/anim/skeleton.h"
#include "platform/engine/logging/log.h"

namespace anim {
namespace {

// Frame deltas are floats: 30 steps of 1/60 s may sum to a hair under 0.5 s,
// and a loop end must not slip to the next frame because of it.
constexpr double kEpsilon = 1e-5;
// A very short loop under a long frame completes at most this often per update.
constexpr int kMaxCompletionsPerUpdate = 64;
constexpr int kMaxHandOversPerUpdate = 64;

// Each listener is copied before its call, because adding one from inside may reallocate the
// vector under the running function.
template <typename Fn, typename... Args>
void CallAll(std::vector<Fn>& listeners, Args&... args) {
  // A listener may add listeners; those wait for the next time.
  const size_t count = listeners.size();
  for (size_t i = 0; i < count && i < listeners.size(); ++i) {
    Fn fn = listeners[i];
    fn(args...);
  }
}

}  // namespace

float TrackEntry::duration() const {
  if (empty_) return emptyDuration_;
  return animation_ ? animation_->duration : 0;
}

// Completions are counted up to kEpsilon early, so a looping entry's remainder can fall just below
// 0: 0.499999 s on a 0.5 s loop with one completion. The clamp holds it at the start.
float TrackEntry::animationTime() const {
  const double d = duration();
  if (d <= 0) return 0;
  if (!loop) return static_cast<float>(std::min(trackTime_, d));
  const double t = trackTime_ - completions_ * d;
  return static_cast<float>(std::clamp(t, 0.0, d));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  if (!data_) data_ = std::make_shared<const SkeletonData>();
}

// Negative tracks become 0. Growth moves the tracks, so callers finish with the reference before
// Drain, where a listener may ask for a higher track.
AnimationState::Track& AnimationState::TrackAt(int track) {
  const size_t index = static_cast<size_t>(std::max(track, 0));
  if (tracks_.size() <= index) tracks_.resize(index + 1);
  return tracks_[index];
}

TrackEntryPtr AnimationState::MakeEntry(int track, std::string_view animation, bool loop) {
  auto entry = std::make_shared<TrackEntry>();
  entry->animationName_ = std::string(animation);
  entry->animation_ = data_->FindAnimation(animation);
  entry->track_ = std::max(track, 0);
  entry->loop = loop;
  if (!entry->animation_) {
    if (onUnknownAnimation) onUnknownAnimation(animation);
    if (data_->FirstMiss(animation)) {
      engine::Log::Warning(engine::Log::Line("skeleton ", data_->name, ": no animation \"", animation, "\""));
    }
  }
  return entry;
}

TrackEntryPtr AnimationState::MakeEmpty(int track, float mixDuration) {
  auto entry = std::make_shared<TrackEntry>();
  entry->animationName_ = "<empty>";
  entry->empty_ = true;
  entry->emptyDuration_ = std::max(mixDuration, 0.0f);
  entry->track_ = std::max(track, 0);
  return entry;
}

// Records the old entry's End before the new one's Start, so listeners hear them in that order.
// The caller must Drain.
void AnimationState::Begin(Track& track, TrackEntryPtr entry) {
  if (track.current) Finish(track.current);
  track.current = entry;
  entry->started_ = true;
  pending_.push_back({Pending::kStart, std::move(entry), {}});
}

void AnimationState::Finish(TrackEntryPtr entry) {
  if (entry->ended_) return;
  entry->ended_ = true;
  pending_.push_back({Pending::kEnd, std::move(entry), {}});
}

void AnimationState::DropQueue(Track& track) {
  // Entries that never started get no End; their listeners go now.
  for (auto& queued : track.queue) {
    queued->ended_ = true;
    queued->start_.clear();
    queued->complete_.clear();
    queued->end_.clear();
    queued->event_.clear();
  }
  track.queue.clear();
}

TrackEntryPtr AnimationState::SetAnimation(int track, std::string_view animation, bool loop) {
  Track& t = TrackAt(track);
  DropQueue(t);
  TrackEntryPtr entry = MakeEntry(track, animation, loop);
  Begin(t, entry);
  Drain();
  return entry;
}

TrackEntryPtr AnimationState::AddAnimation(int track, std::string_view animation, bool loop, float delay) {
  Track& t = TrackAt(track);
  TrackEntryPtr entry = MakeEntry(track, animation, loop);
  // Counted from the end of the last entry, the two mix for their mix time.
  return Enqueue(t, entry, delay, [&](const TrackEntry& last) {
    return last.duration() > 0 ? data_->Mix(last.animationName(), entry->animationName()) : 0.0f;
  });
}

TrackEntryPtr AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  Track& t = TrackAt(track);
  DropQueue(t);
  TrackEntryPtr entry = MakeEmpty(track, mixDuration);
  Begin(t, entry);
  Drain();
  return entry;
}

TrackEntryPtr AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
  Track& t = TrackAt(track);
  TrackEntryPtr entry = MakeEmpty(track, mixDuration);
  // The overlap is the empty entry's own length: with delay 0 and a 0.5 s mix after a 2 s
  // animation played once, it takes over at 1.5 s.
  return Enqueue(t, entry, delay, [&](const TrackEntry&) { return entry->emptyDuration_; });
}

TrackEntryPtr AnimationState::Enqueue(Track& t, TrackEntryPtr entry, float delay,
                                      const std::function<float(const TrackEntry& last)>& overlap) {
  TrackEntryPtr last = !t.queue.empty() ? t.queue.back() : t.current;
  // On an idle track the entry fires Start right away, even with a delay; Update counts the delay
  // down before its time moves.
  if (!last) {
    entry->delay = std::max(delay, 0.0f);
    Begin(t, entry);
    Drain();
    return entry;
  }
  if (delay <= 0) {
    // From the end of the last entry: a looping one at the end of the loop
    // it is in.
    const double d = last->duration();
    const double lastTime = last == t.current ? last->trackTime_ : 0;
    // A 0.5 s loop at 1.2 s has 2 whole loops behind it, so its next end is 0.5 * 3 = 1.5 s. An
    // entry played once and already past its end counts from now.
    delay += static_cast<float>(last->loop && d > 0 ? d * (1 + static_cast<int>(lastTime / d + kEpsilon))
                                                    : std::max(d, lastTime));
    delay -= overlap(*last);
  }
  entry->delay = std::max(delay, 0.0f);
  t.queue.push_back(entry);
  return entry;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  Track& t = tracks_[static_cast<size_t>(track)];
  DropQueue(t);
  if (t.current) Finish(std::exchange(t.current, nullptr));
  Drain();
}

void AnimationState::ClearTracks() {
  // When a listener calls this, the Drain already running will reach the new records, so only an
  // outermost call resets the flag and drains.
  const bool outer = !draining_;
  draining_ = true;  // one drain at the end, in track order
  for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
  if (outer) {
    draining_ = false;
    Drain();
  }
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].current;
}

void AnimationState::Advance(TrackEntry& entry, float delta) {
  entry.trackTime_ += delta;
  const double d = entry.duration();
  if (d <= 0) {
    // Unknown and zero-length animations: once completes at once, a loop never.
    if (!entry.loop && entry.completions_ == 0) {
      entry.completions_ = 1;
      pending_.push_back({Pending::kComplete, entry.shared_from_this(), {}});
    }
    return;
  }
  // Fires the keys after lastAnimTime_ and up to `upTo`; starting from -1 rather than 0 lets a key
  // at 0 s fire.
  const auto fireEvents = [&](double upTo) {
    if (!entry.animation_) return;
    for (const auto& key : entry.animation_->events) {
      if (key.time > entry.lastAnimTime_ && key.time <= upTo + kEpsilon) {
        pending_.push_back({Pending::kEvent, entry.shared_from_this(), {key.name, key.time}});
      }
    }
    entry.lastAnimTime_ = upTo;
  };
  if (!entry.loop) {
    if (entry.completions_ > 0) return;
    fireEvents(std::min(entry.trackTime_, d));
    if (entry.trackTime_ >= d - kEpsilon) {
      entry.completions_ = 1;
      pending_.push_back({Pending::kComplete, entry.shared_from_this(), {}});
    }
    return;
  }
  // Each pass closes one loop. Going from 0 to 1.2 s on a 0.5 s loop, inCycle is 1.2, 0.7, then
  // 0.2: two completions, and keys up to 0.2 s of the third loop.
  for (int fired = 0;; ++fired) {
    const double inCycle = entry.trackTime_ - entry.completions_ * d;
    fireEvents(std::clamp(inCycle, -1.0, d));
    if (inCycle < d - kEpsilon) break;
    // A 1 s frame on a 0.01 s loop fires 64 completions, yet completions_ jumps to 100 so that
    // animationTime stays inside the loop.
    if (fired >= kMaxCompletionsPerUpdate) {
      // Skip the rest of a runaway catch-up without firing it.
      entry.completions_ = static_cast<int>(entry.trackTime_ / d + kEpsilon);
      entry.lastAnimTime_ = -1;
      break;
    }
    ++entry.completions_;
    entry.lastAnimTime_ = -1;
    pending_.push_back({Pending::kComplete, entry.shared_from_this(), {}});
  }
}

void AnimationState::Update(float delta) {
  if (delta < 0) delta = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Track& track = tracks_[i];
    float d = delta * timeScale;
    for (int handOvers = 0; track.current && handOvers <= kMaxHandOversPerUpdate; ++handOvers) {
      TrackEntry& cur = *track.current;
      float cd = d * cur.timeScale;
      // `d` is the track's time, `cd` the same span at the entry's speed. With 0.3 s of delay left
      // and cd 0.5, the entry plays 0.2 s; `d` is scaled back because a following entry may run at
      // another speed.
      if (cur.delay > 0) {
        cur.delay -= cd;
        if (cur.delay > 0) break;
        cd = -cur.delay;
        cur.delay = 0;
        d = cur.timeScale != 0 ? cd / cur.timeScale : 0;
      }
      if (!track.queue.empty()) {
        TrackEntryPtr next = track.queue.front();
        const float until = static_cast<float>(next->delay - cur.trackTime_);
        // At 0.95 s with a takeover at 1 s and cd 0.1, the old entry gets 0.05 s and the new one
        // the rest in the next pass. A frozen entry (cd 0) hands over only if its time has already
        // reached the mark.
        if (until <= cd + kEpsilon && (cd > 0 || until <= 0)) {
          const float used = std::clamp(until, 0.0f, std::max(cd, 0.0f));
          Advance(cur, used);
          d = cur.timeScale != 0 ? (cd - used) / cur.timeScale : d;
          track.queue.erase(track.queue.begin());
          // While queued, delay was a time on the previous entry; left in place, it would now be
          // counted down as a wait.
          next->delay = 0;
          Begin(track, std::move(next));
          continue;
        }
      }
      Advance(cur, cd);
      break;
    }
  }
  Drain();
}

// Waiting and unknown entries let a lower track show through, while an empty one stops the search
// and sets the pose itself.
void AnimationState::Apply(Skeleton& skeleton) const {
  for (size_t i = tracks_.size(); i-- > 0;) {
    const TrackEntryPtr& cur = tracks_[i].current;
    if (!cur || cur->delay > 0) continue;
    if (cur->empty_) {
      skeleton.SetPose("", 0, 0);
      return;
    }
    if (!cur->known()) continue;
    skeleton.SetPose(cur->animationName(), cur->animationTime(), cur->duration());
    return;
  }
}

// Listeners may change the state: their nested Drain returns at once, and this loop reaches the
// records they add because it reads the size anew each pass.
void AnimationState::Drain() {
  if (draining_) return;
  draining_ = true;
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending p = pending_[i];  // listeners may queue more and move the vector
    TrackEntry& e = *p.entry;
    switch (p.kind) {
      case Pending::kStart:
        CallAll(e.start_, e);
        started.OnNext(&e);
        break;
      case Pending::kComplete:
        CallAll(e.complete_, e);
        completed.OnNext(&e);
        break;
      case Pending::kEvent:
        for (size_t k = 0, n = e.event_.size(); k < n && k < e.event_.size(); ++k) {
          auto fn = e.event_[k];
          fn(e, p.event);
        }
        events.OnNext({&e, p.event});
        break;
      case Pending::kEnd:
        CallAll(e.end_, e);
        ended.OnNext(&e);
        e.start_.clear();
        e.complete_.clear();
        e.end_.clear();
        e.event_.clear();
        break;
    }
  }
  pending_.clear();
  draining_ = false;
}

}  // namespace anim
