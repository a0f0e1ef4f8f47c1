#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"
#include "platform/engine/reactive/reactive.h"

namespace engine {
class Resources;
}

namespace anim {

// A designer animation that is not skeletal: how it moves the object's
// transform and for how long.
struct ClipData {
  enum Kind {
    kShake,  // a decaying rotation (and sideways offset) wobble
    kPop,    // scale up and back once
    kPulse,  // scale up and back `cycles` times
    kBob,    // up and down `cycles` times
    kSpin,   // `cycles` full turns clockwise
    kHold,   // moves nothing; only its length matters
  };
  std::string name;
  Kind kind = kHold;
  float duration = 0.5f;
  bool loop = false;
  float angle = 0;   // degrees (shake)
  float offset = 0;  // local units before ClipPlayer::offsetScale (shake, bob)
  float scale = 1;   // peak scale (pop, pulse)
  float cycles = 1;
};

// The clips table (resources/clips.json), by name.
class ClipTable {
 public:
  static std::shared_ptr<const ClipTable> Parse(std::string_view text, std::string* error = nullptr);
  // The table "clips" of the resources, parsed once per distinct text.
  static std::shared_ptr<const ClipTable> Load(engine::Resources& resources);
  const ClipData* Find(std::string_view name) const;

 private:
  std::vector<ClipData> clips_;
};

// Plays named clips on its object's transform (a branch shake, a score text's
// "AddScore" trigger, a one-shot "time left"). The transform returns to where
// it was when a clip ends or stops. Clips run in the frame step on game time,
// or unscaled with `unscaledTime`. Hiding the object stops (and rewinds) the clip.
class ClipPlayer : public engine::Component {
 public:
  // Designer values.
  std::vector<ClipData> clips;  // looked up before the clips table
  bool unscaledTime = false;
  float offsetScale = 1;        // e.g. 100 on a canvas, where local units are pixels
  std::string playOnShow;       // a clip started each time the object is shown

  // Starts the clip from its beginning (a playing clip is rewound first).
  // False, with one log line per name, when there is no such clip.
  bool Play(std::string_view name);
  // An animator-style trigger: plays the clip of that name now, or right after
  // the same clip finishes if it is playing (a trigger is remembered once).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Stops now; the transform goes back to its rest values.
  void Stop();

  bool IsPlaying() const { return playing_.has_value(); }
  bool IsPlaying(std::string_view name) const { return playing_ && playing_->name == name; }
  const std::string& currentClip() const;
  // Seconds played of the current clip.
  float clipTime() const { return time_; }
  // Length of a clip this player can play (0 when unknown).
  float Duration(std::string_view name) const;

  // The clip's name when it ends by itself (not on Stop); a looping clip reports every loop.
  engine::Subject<std::string> completed;
  void SetOnComplete(std::function<void(const std::string&)> fn) { onComplete_ = std::move(fn); }

  // Moves the clip on by `delta` seconds (the frame step calls it).
  void Advance(float delta);

 protected:
  void OnShown() override;
  void OnFrame() override;
  void OnHidden() override;

 private:
  const ClipData* Find(std::string_view name) const;
  void ApplyPose();
  void Rewind();

  std::optional<ClipData> playing_;  // a copy: `clips` may change while it plays
  float time_ = 0;
  std::string pendingTrigger_;
  engine::Vec3 restPosition_;
  float restRotation_ = 0;
  engine::Vec3 restScale_{1, 1, 1};
  std::function<void(const std::string&)> onComplete_;
  std::vector<std::string> missed_;
};

}  // namespace anim
