#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/skeleton_data.h"
#include "platform/anim/skin.h"
#include "platform/engine/core/math.h"

namespace anim {

// The posable instance of a skeleton data: its skin, tints and current pose.
class Skeleton {
 public:
  struct Slot {
    std::string name;
    engine::Color color = engine::Color::White();
  };

  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *data_; }
  const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

  // The data skin of that name. Returns false and keeps the current look when
  // the data has no such skin (callers use this to skip a missing skin).
  bool SetSkin(std::string_view skinName);
  // A copy of `skin` (typically a run-time "new_skin" with data skins added).
  void SetSkin(const Skin& skin);
  // Back to the setup look (no skin).
  void ClearSkin() { skin_.reset(); }
  const Skin* skin() const { return skin_ ? &*skin_ : nullptr; }

  // Bones and slots back to the setup pose; the whole-skeleton tint stays.
  void SetToSetupPose();
  // Slot tints back to the setup colour (white).
  void SetSlotsToSetupPose();

  // Tint of the whole figure, multiplied into every part.
  engine::Color color = engine::Color::White();
  // Tints every slot whose name starts with `prefix`; returns how many matched.
  int SetSlotsColor(std::string_view prefix, engine::Color tint);
  const std::vector<Slot>& slots() const { return slots_; }
  engine::Color SlotColor(std::string_view slot) const;

  // The colours the figure is drawn in: the skin's where it has them, else the data's.
  engine::Color primary() const;
  engine::Color secondary() const;
  engine::Color accent() const;
  std::string_view mark() const;

  // The pose the figure shows: an animation name ("" = setup pose) and where in it.
  void SetPose(std::string_view animation, float time, float duration);
  const std::string& poseAnimation() const { return poseAnimation_; }
  float poseTime() const { return poseTime_; }
  float poseDuration() const { return poseDuration_; }

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::optional<Skin> skin_;
  std::vector<Slot> slots_;
  std::string poseAnimation_;
  float poseTime_ = 0;
  float poseDuration_ = 0;
};

}  // namespace anim
