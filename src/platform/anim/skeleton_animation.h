#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_state.h"
#include "platform/anim/figure.h"
#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/math.h"

namespace anim {

// A skeleton in the world: plays named animations from resources/skeletons.json
// and describes its stand-in figure for the renderer.
//
// Set the designer values before the hooks run (AddComponentWith); OnCreated
// calls Initialize(false). Animations advance in the frame step by game time
// (scaled by the engine's time scale, then the state's), or by unscaled time
// with `unscaledTime`.
class SkeletonAnimation : public engine::Component {
 public:
  // Designer values.
  std::string skeletonDataName;  // a key of resources/skeletons.json
  std::string initialSkinName;   // "" keeps the setup look
  std::string startingAnimation;
  bool startingLoop = false;
  bool unscaledTime = false;
  std::string sortingLayer = "Default";
  int sortingOrder = 0;

  // Builds the skeleton and state from the data. Without `overwrite` it does
  // nothing when already built. Listeners on the old state are dropped.
  void Initialize(bool overwrite);
  // Replaces the data by name (false, and nothing changes, when unknown) or by
  // value (skeleton data made at run time, e.g. from a content pack), then
  // initialises afresh.
  bool SetSkeletonData(std::string_view name);
  void SetSkeletonData(std::shared_ptr<const SkeletonData> data);
  // Built from data that exists.
  bool valid() const { return valid_; }

  AnimationState& state() { return *state_; }
  const AnimationState& state() const { return *state_; }
  Skeleton& skeleton() { return *skeleton_; }
  const Skeleton& skeleton() const { return *skeleton_; }

  FigureMaterial material() const { return material_; }
  void SetMaterial(FigureMaterial material) { material_ = material; }
  // The game's material names: "normal", "outline", "lockOutline"; false when unknown.
  bool SetMaterial(std::string_view name);

  // A named point of the data in local units, following the body's pose.
  std::optional<engine::Vec2> AttachmentPoint(std::string_view name) const;
  std::optional<engine::Vec3> AttachmentWorldPosition(std::string_view name) const;

  // The figure as it looks now, back to front, tints and material applied.
  void DescribeFigure(std::vector<FigurePart>& out) const;
  // Local units per data unit: 1 in the world, pixels per unit on a canvas.
  float unitScale() const { return unitScale_; }

  // Advances the animations by `delta` seconds and poses the skeleton; the
  // frame step calls it.
  void Update(float delta);

 protected:
  void OnCreated() override;
  void OnFrame() override;

  float unitScale_ = 1;

 private:
  FigurePose CurrentPose() const;

  std::shared_ptr<const SkeletonData> data_;
  std::shared_ptr<Skeleton> skeleton_ = std::make_shared<Skeleton>(nullptr);
  std::shared_ptr<AnimationState> state_ = std::make_shared<AnimationState>(nullptr);
  FigureMaterial material_ = FigureMaterial::kNormal;
  bool initialized_ = false;
  bool valid_ = false;
};

// The same skeleton on a canvas (a shop bird, a reward popup): behaves exactly
// like SkeletonAnimation; its figure is measured in canvas pixels and its
// RectTransform places it.
class SkeletonGraphic : public SkeletonAnimation {
 public:
  static constexpr float kPixelsPerUnit = 100;
  SkeletonGraphic() { unitScale_ = kPixelsPerUnit; }
};

}  // namespace anim
