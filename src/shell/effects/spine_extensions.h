#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/math.h"

namespace anim {
class SkeletonAnimation;
}

namespace shell {

// Skeletal-animation playback shortcuts. The prioritised SetAnimation keeps
// one record per skeleton of what it plays, so that a request of lower
// priority does not cut a more important animation short:
//
//   SpineExtensions::SetAnimation(bird, "hit", false, {}, 1);
//   SpineExtensions::SetAnimation(bird, "idle", true);  // dropped until "hit" completes
//
// Records are keyed by handle, never by address: a skeleton destroyed in the
// middle of an animation leaves no record behind for a later skeleton that
// happens to reuse its memory. Main thread only.
class SpineExtensions {
 public:
  using Action = std::function<void()>;

  struct AnimInfo {
    std::string animName;
    bool loop = false;
    int priority = 0;
    float duration = 0;  // seconds of one play of the animation
  };

  SpineExtensions() = delete;

  // Plays nameAnim on track 1 unless the skeleton's record is the same
  // animation or has a higher priority (then the request is dropped, its
  // onComplete never called, and the record returned). On each completion the
  // record goes and onComplete runs; for a loop that is every loop end.
  static AnimInfo SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim, bool loop = false,
                               Action onComplete = {}, int priority = 0);
  // Setup pose, then nameAnim on track 0; onComplete at each completion. No
  // priority, no record.
  static void SetAnimation2(anim::SkeletonAnimation& anim, std::string_view nameAnim, bool loop,
                            Action onComplete = {});
  // A new skin named after the first of skinMix holding every skin of skinMix
  // the data has (later ones win), slots to the setup pose, then nameAnim on
  // track 1 with onComplete at each completion. No record.
  static void SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim,
                           const std::vector<std::string>& skinMix, bool loop, Action onComplete = {});
  static void SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim,
                           const std::vector<std::string>& skinMix, engine::Color color, bool loop,
                           Action onComplete = {});
  // Only the skin mix and the slots' setup pose (then the tint).
  static void SetAnimation(anim::SkeletonAnimation& anim, const std::vector<std::string>& skinMix);
  static void SetAnimation(anim::SkeletonAnimation& anim, const std::vector<std::string>& skinMix,
                           engine::Color color);
  // Tints the slots of the stick-figure skeletons ("Stickman/...",
  // "swordsman/stickman...").
  static void SetColor(anim::SkeletonAnimation& anim, engine::Color color);
  static void Initialize(anim::SkeletonAnimation& anim, bool isOverride);

  // The skeleton's record, if it has one.
  static const AnimInfo* FindRecord(const anim::SkeletonAnimation& anim);
  // Records held for live skeletons (records of destroyed ones are dropped first).
  static size_t RecordCount();
};

}  // namespace shell
