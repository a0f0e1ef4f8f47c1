#include "shell/effects/spine_extensions.h"

#include <algorithm>
#include <utility>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/handle.h"

namespace shell {
namespace {

using SkeletonRef = engine::Ref<anim::SkeletonAnimation>;

struct Record {
  SkeletonRef skeleton;
  SpineExtensions::AnimInfo info;
};

// A handful of skeletons play through here at a time, so a list beats a map.
std::vector<Record>& Records() {
  static std::vector<Record> records;
  return records;
}

// A handle keeps its target's address after the target is gone, and a new
// skeleton may be made at that address; dropping the dead ones first means an
// address match is always the live skeleton itself.
void DropDead() {
  std::erase_if(Records(), [](const Record& r) { return !r.skeleton.alive(); });
}

Record* Find(const anim::SkeletonAnimation& anim) {
  DropDead();
  for (Record& r : Records()) {
    if (r.skeleton == &anim) return &r;
  }
  return nullptr;
}

void Remove(const SkeletonRef& skeleton) {
  std::erase_if(Records(), [&](const Record& r) { return !r.skeleton.alive() || r.skeleton == skeleton; });
}

SkeletonRef RefOf(anim::SkeletonAnimation& anim) { return anim.RefAs<anim::SkeletonAnimation>(); }

void ApplySkinMix(anim::SkeletonAnimation& anim, const std::vector<std::string>& skinMix) {
  anim::Skin mixed(skinMix.empty() ? std::string() : skinMix.front());
  for (const std::string& name : skinMix) {
    if (const anim::Skin* skin = anim.skeleton().data().FindSkin(name)) mixed.AddSkin(*skin);
  }
  anim.skeleton().SetSkin(mixed);
  anim.skeleton().SetSlotsToSetupPose();
}

void PlayWithCompletion(anim::SkeletonAnimation& anim, int track, std::string_view nameAnim, bool loop,
                        SpineExtensions::Action onComplete) {
  anim::TrackEntryPtr entry = anim.state().SetAnimation(track, nameAnim, loop);
  if (entry && onComplete) entry->OnComplete([onComplete = std::move(onComplete)](anim::TrackEntry&) { onComplete(); });
}

}  // namespace

SpineExtensions::AnimInfo SpineExtensions::SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim,
                                                        bool loop, Action onComplete, int priority) {
  if (Record* held = Find(anim)) {
    if (held->info.animName == nameAnim || priority < held->info.priority) return held->info;
  }
  const SkeletonRef skeleton = RefOf(anim);
  Remove(skeleton);
  Records().push_back({skeleton, AnimInfo{std::string(nameAnim), loop, priority, 0}});

  anim::TrackEntryPtr entry = anim.state().SetAnimation(1, nameAnim, loop);
  if (entry) {
    entry->OnComplete([skeleton, onComplete = std::move(onComplete)](anim::TrackEntry&) {
      // Whatever record the skeleton has now goes, even one of a later request.
      Remove(skeleton);
      if (onComplete) onComplete();
    });
  }
  Record* stored = Find(anim);
  stored->info.duration = entry ? entry->duration() : 0;
  return stored->info;
}

void SpineExtensions::SetAnimation2(anim::SkeletonAnimation& anim, std::string_view nameAnim, bool loop,
                                    Action onComplete) {
  anim.skeleton().SetToSetupPose();
  PlayWithCompletion(anim, 0, nameAnim, loop, std::move(onComplete));
}

void SpineExtensions::SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim,
                                   const std::vector<std::string>& skinMix, bool loop, Action onComplete) {
  ApplySkinMix(anim, skinMix);
  PlayWithCompletion(anim, 1, nameAnim, loop, std::move(onComplete));
}

void SpineExtensions::SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim,
                                   const std::vector<std::string>& skinMix, engine::Color color, bool loop,
                                   Action onComplete) {
  SetAnimation(anim, nameAnim, skinMix, loop, std::move(onComplete));
  SetColor(anim, color);
}

void SpineExtensions::SetAnimation(anim::SkeletonAnimation& anim, const std::vector<std::string>& skinMix) {
  ApplySkinMix(anim, skinMix);
}

void SpineExtensions::SetAnimation(anim::SkeletonAnimation& anim, const std::vector<std::string>& skinMix,
                                   engine::Color color) {
  ApplySkinMix(anim, skinMix);
  SetColor(anim, color);
}

void SpineExtensions::SetColor(anim::SkeletonAnimation& anim, engine::Color color) {
  anim.skeleton().SetSlotsColor("Stickman/", color);
  anim.skeleton().SetSlotsColor("swordsman/stickman", color);
}

void SpineExtensions::Initialize(anim::SkeletonAnimation& anim, bool isOverride) { anim.Initialize(isOverride); }

const SpineExtensions::AnimInfo* SpineExtensions::FindRecord(const anim::SkeletonAnimation& anim) {
  const Record* r = Find(anim);
  return r ? &r->info : nullptr;
}

size_t SpineExtensions::RecordCount() {
  DropDead();
  return Records().size();
}

}  // namespace shell
