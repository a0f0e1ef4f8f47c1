/*
 * Keeps the changeable look and pose of one figure on top of shared, read-only skeleton data.
 * Colours are resolved on each read, so a new skin shows at once. The pose is just a stored
 * animation name, time and duration.
 */
#include "platform/anim/skeleton.h"

#include "platform/anim/figure.h"

namespace anim {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  // Null data becomes a default SkeletonData, so the other methods can dereference data_ without a
  // check.
  if (!data_) data_ = std::make_shared<const SkeletonData>();
  for (std::string_view name : FigureSlots(data_->figure)) slots_.push_back({std::string(name)});
}

bool Skeleton::SetSkin(std::string_view skinName) {
  const Skin* found = data_->FindSkin(skinName);
  if (!found) return false;
  skin_ = *found;
  return true;
}

void Skeleton::SetSkin(const Skin& skin) { skin_ = skin; }

void Skeleton::SetToSetupPose() {
  SetSlotsToSetupPose();
  SetPose("", 0, 0);
}

void Skeleton::SetSlotsToSetupPose() {
  for (auto& slot : slots_) slot.color = engine::Color::White();
}

// An empty prefix tints every slot.
int Skeleton::SetSlotsColor(std::string_view prefix, engine::Color tint) {
  int matched = 0;
  for (auto& slot : slots_) {
    if (slot.name.starts_with(prefix)) {
      slot.color = tint;
      ++matched;
    }
  }
  return matched;
}

engine::Color Skeleton::SlotColor(std::string_view slot) const {
  for (const auto& s : slots_) {
    if (s.name == slot) return s.color;
  }
  // White leaves a colour unchanged when multiplied in, so an unknown slot has no effect.
  return engine::Color::White();
}

engine::Color Skeleton::primary() const { return skin_ && skin_->primary ? *skin_->primary : data_->primary; }
engine::Color Skeleton::secondary() const {
  return skin_ && skin_->secondary ? *skin_->secondary : data_->secondary;
}
engine::Color Skeleton::accent() const { return skin_ && skin_->accent ? *skin_->accent : data_->accent; }
// The view points into skin_, so it goes stale when the skin is replaced or cleared.
std::string_view Skeleton::mark() const { return skin_ && skin_->mark ? *skin_->mark : std::string_view(); }

void Skeleton::SetPose(std::string_view animation, float time, float duration) {
  poseAnimation_ = animation;
  poseTime_ = time;
  poseDuration_ = duration;
}

}  // namespace anim
