/*
 * Starts skeletal animations, optionally with a skin mix and a tint. The prioritised SetAnimation
 * consults a table of records, kept per engine, before it touches the skeleton; it stores a record
 * for what it starts, and the completion handler takes that record out again. The other playing
 * calls go straight to a track and neither read nor write records. Lookups first purge the records
 * of destroyed skeletons, so the table does not need to be told when a skeleton goes.
 */
#include "shell/effects/spine_extensions.h"

#include <algorithm>
#include <utility>

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/handle.h"

namespace shell {
namespace {

using SkeletonRef = engine::Ref<anim::SkeletonAnimation>;

// At most one exists per skeleton, because SetAnimation removes the old record before it adds a
// new one.
struct Record {
  SkeletonRef skeleton;
  SpineExtensions::AnimInfo info;
};

// A handful of skeletons play through here at a time, so a list beats a map.
// Each engine keeps the records of its own skeletons.
struct RecordTable {
  std::vector<Record> records;
};

std::vector<Record>& Records(engine::Engine& world) { return world.Extension<RecordTable>().records; }

// Records of skeletons that are gone are of no use to anyone.
void DropDead(engine::Engine& world) {
  std::erase_if(Records(world), [](const Record& r) { return !r.skeleton.alive(); });
}

// The result points into the vector, so it is good only until the next push or erase. Another Find
// counts too, since it purges dead records first.
Record* Find(const anim::SkeletonAnimation& anim) {
  DropDead(anim.engine());
  for (Record& r : Records(anim.engine())) {
    if (r.skeleton == &anim) return &r;
  }
  return nullptr;
}

void Remove(engine::Engine& world, const SkeletonRef& skeleton) {
  std::erase_if(Records(world), [&](const Record& r) { return !r.skeleton.alive() || r.skeleton == skeleton; });
}

SkeletonRef RefOf(anim::SkeletonAnimation& anim) { return anim.RefAs<anim::SkeletonAnimation>(); }

void ApplySkinMix(anim::SkeletonAnimation& anim, const std::vector<std::string>& skinMix) {
  // front() on an empty list would be undefined, hence the check; an empty list gives a skin with
  // no name and no content.
  anim::Skin mixed(skinMix.empty() ? std::string() : skinMix.front());
  for (const std::string& name : skinMix) {
    if (const anim::Skin* skin = anim.skeleton().data().FindSkin(name)) mixed.AddSkin(*skin);
  }
  anim.skeleton().SetSkin(mixed);
  // Slots hold on to the attachments they show, so without this reset parts of the previous skin
  // could stay visible.
  anim.skeleton().SetSlotsToSetupPose();
}

void PlayWithCompletion(anim::SkeletonAnimation& anim, int track, std::string_view nameAnim, bool loop,
                        SpineExtensions::Action onComplete) {
  anim::TrackEntryPtr entry = anim.state().SetAnimation(track, nameAnim, loop);
  // An empty callback is not registered, since calling an empty std::function throws.
  if (entry && onComplete) entry->OnComplete([onComplete = std::move(onComplete)](anim::TrackEntry&) { onComplete(); });
}

}  // namespace

SpineExtensions::AnimInfo SpineExtensions::SetAnimation(anim::SkeletonAnimation& anim, std::string_view nameAnim,
                                                        bool loop, Action onComplete, int priority) {
  if (Record* held = Find(anim)) {
    // The same name is dropped whatever its loop flag or priority. A different animation of equal
    // priority does replace the current one: against a record of priority 1, a request with 1
    // plays and one with 0 does not.
    if (held->info.animName == nameAnim || priority < held->info.priority) return held->info;
  }
  const SkeletonRef skeleton = RefOf(anim);
  engine::Engine& world = anim.engine();
  // From here on the held pointer is stale, since the record it points to is erased.
  Remove(world, skeleton);
  Records(world).push_back({skeleton, AnimInfo{std::string(nameAnim), loop, priority, 0}});

  anim::TrackEntryPtr entry = anim.state().SetAnimation(1, nameAnim, loop);
  if (entry) {
    // The entry lives in the skeleton's state, which goes before its engine.
    entry->OnComplete([world = &world, skeleton, onComplete = std::move(onComplete)](anim::TrackEntry&) {
      // Whatever record the skeleton has now goes, even one of a later request.
      Remove(*world, skeleton);
      // Runs after the record is gone, so the callback may start a follow-up of any priority, and
      // the record of that follow-up is not erased by this completion.
      if (onComplete) onComplete();
    });
  }
  // Looked up afresh because the removal and the push may have moved the records.
  Record* stored = Find(anim);
  // A duration of 0 means that no track entry was returned.
  stored->info.duration = entry ? entry->duration() : 0;
  return stored->info;
}

void SpineExtensions::SetAnimation2(anim::SkeletonAnimation& anim, std::string_view nameAnim, bool loop,
                                    Action onComplete) {
  // Clears what earlier animations left on bones and slots the new one does not key.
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
  // The tint comes last, because resetting the slots to the setup pose also resets their colours.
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

// The pointer leads into the record table; copy what you need before the next call that can change
// the table.
const SpineExtensions::AnimInfo* SpineExtensions::FindRecord(const anim::SkeletonAnimation& anim) {
  const Record* r = Find(anim);
  return r ? &r->info : nullptr;
}

// Counts for the current engine only.
size_t SpineExtensions::RecordCount() {
  engine::Engine& world = engine::Engine::Current();
  DropDead(world);
  return Records(world).size();
}

}  // namespace shell
