#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/skeleton_data.h"
#include "platform/engine/reactive/reactive.h"

namespace anim {

class AnimationState;
class Skeleton;

// A named event of an animation as it fires ("flap" at 0.1 s of "fly").
struct AnimationEvent {
  std::string name;
  float time = 0;  // seconds into the animation
};

// One animation playing (or queued) on a track. Handles are shared: an entry
// stays readable after it ends. Listeners are dropped once the entry has
// ended, so a listener may capture its own entry without keeping it forever.
class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
 public:
  using Listener = std::function<void(TrackEntry&)>;
  using EventListener = std::function<void(TrackEntry&, const AnimationEvent&)>;

  const std::string& animationName() const { return animationName_; }
  // False for an animation the skeleton does not have (it plays nothing).
  bool known() const { return animation_ != nullptr; }
  bool isEmptyAnimation() const { return empty_; }
  int trackIndex() const { return track_; }
  float duration() const;
  bool loop = false;
  // Multiplies the state's time scale for this entry; 0 freezes it.
  float timeScale = 1;
  // Seconds still to wait before this entry plays (current) or, for a queued
  // entry, the previous entry's track time at which it takes over.
  float delay = 0;
  // Seconds this entry has played (keeps growing past the end and over loops).
  float trackTime() const { return static_cast<float>(trackTime_); }
  // Position inside the animation: wraps for loops, holds at the end otherwise.
  float animationTime() const;
  // Loop ends reached so far.
  int completions() const { return completions_; }
  bool started() const { return started_; }
  bool ended() const { return ended_; }

  // Fired when the entry becomes the track's current entry.
  void OnStart(Listener listener) { start_.push_back(std::move(listener)); }
  // Fired at every loop end (once at the end for an animation played once).
  void OnComplete(Listener listener) { complete_.push_back(std::move(listener)); }
  // Fired when the entry is replaced, cleared or its track is cleared.
  void OnEnd(Listener listener) { end_.push_back(std::move(listener)); }
  // Fired for each named event of the animation as play passes its time.
  void OnEvent(EventListener listener) { event_.push_back(std::move(listener)); }

 private:
  friend class AnimationState;

  std::string animationName_;
  const AnimationData* animation_ = nullptr;
  bool empty_ = false;
  float emptyDuration_ = 0;
  int track_ = 0;
  double trackTime_ = 0;
  double lastAnimTime_ = -1;  // where events were last checked (-1: before the start)
  int completions_ = 0;
  bool started_ = false;
  bool ended_ = false;
  std::vector<Listener> start_;
  std::vector<Listener> complete_;
  std::vector<Listener> end_;
  std::vector<EventListener> event_;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

// Plays named animations of one skeleton data on numbered tracks. The highest
// track that plays something poses the figure. Advances only when Update is
// called (SkeletonAnimation does it every frame).
//
// Callbacks run after the state has moved (never in the middle of a change),
// in the order they happened: a Complete listener may set the next animation.
//
// An unknown animation name logs once per skeleton data and name and plays
// nothing: its entry has duration 0 and known() false. Played once, it
// completes on the next update (so a flow waiting for the end goes on); looped,
// it never completes (a zero-length loop would complete every frame).
class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }

  // Replaces what plays on `track` (queued entries are dropped).
  TrackEntryPtr SetAnimation(int track, std::string_view animation, bool loop);
  // Queues after the last entry of `track`. delay > 0: seconds after the
  // previous entry starts; delay <= 0: at the previous entry's end (looped:
  // its next loop end) minus the mix time, plus `delay`. On an empty track it
  // plays after `delay` seconds.
  TrackEntryPtr AddAnimation(int track, std::string_view animation, bool loop, float delay);
  // An empty animation that lasts `mixDuration` (the figure returns to the
  // setup pose while it plays).
  TrackEntryPtr SetEmptyAnimation(int track, float mixDuration);
  TrackEntryPtr AddEmptyAnimation(int track, float mixDuration, float delay);
  void ClearTrack(int track);
  void ClearTracks();

  // The entry playing on `track`, or nullptr.
  TrackEntryPtr GetCurrent(int track) const;
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  // Multiplies every track's speed; 0 freezes the whole state.
  float timeScale = 1;
  // Told each animation asked for that the skeleton does not have.
  std::function<void(std::string_view animation)> onUnknownAnimation;

  // Moves every track on by `delta` seconds and fires what happened.
  void Update(float delta);
  // Poses `skeleton` by the highest track that plays a known animation; with
  // nothing playing, the skeleton keeps its last pose.
  void Apply(Skeleton& skeleton) const;

  // Every entry's events, for listeners of the whole state.
  engine::Subject<TrackEntry*> started;
  engine::Subject<TrackEntry*> completed;
  engine::Subject<TrackEntry*> ended;
  struct EventFired {
    TrackEntry* entry;
    AnimationEvent event;
  };
  engine::Subject<EventFired> events;

 private:
  struct Track {
    TrackEntryPtr current;
    std::vector<TrackEntryPtr> queue;
  };
  struct Pending {
    enum Kind { kStart, kComplete, kEnd, kEvent } kind;
    TrackEntryPtr entry;
    AnimationEvent event;
  };

  TrackEntryPtr MakeEntry(int track, std::string_view animation, bool loop);
  TrackEntryPtr MakeEmpty(int track, float mixDuration);
  Track& TrackAt(int track);
  void Begin(Track& track, TrackEntryPtr entry);
  void Finish(TrackEntryPtr entry);
  void DropQueue(Track& track);
  // Queues `entry` after the track's last entry, or starts it on an idle
  // track. A delay <= 0 counts from the end of the last entry, less
  // `overlap` of it.
  TrackEntryPtr Enqueue(Track& t, TrackEntryPtr entry, float delay,
                        const std::function<float(const TrackEntry& last)>& overlap);
  void Advance(TrackEntry& entry, float delta);
  void Drain();

  std::shared_ptr<const SkeletonData> data_;
  std::vector<Track> tracks_;
  std::vector<Pending> pending_;
  bool draining_ = false;
};

}  // namespace anim
