/*
 * Ties skeleton data, a Skeleton and an AnimationState together in a component and turns the
 * result into drawable parts. Initialize builds the skeleton and state from data_; each frame
 * Update advances the state and applies it to the skeleton; DescribeFigure then reads the skeleton
 * to build, tint and scale the parts. Replacing the data goes back through Initialize, which makes
 * both objects anew.
 */
#include "platform/anim/skeleton_animation.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"

namespace anim {
namespace {

engine::Color Multiply(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void SkeletonAnimation::OnCreated() { Initialize(false); }

void SkeletonAnimation::OnFrame() {
  const engine::Time& t = time();
  Update(unscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void SkeletonAnimation::Initialize(bool overwrite) {
  if (initialized_ && !overwrite) return;
  initialized_ = true;
  // The lookup runs only when the held data does not match the name. Data passed in by value has
  // already set skeletonDataName to its own name, so it is kept even if the table has no such
  // entry.
  if (!data_ || data_->name != skeletonDataName) {
    data_ = skeletonDataName.empty() ? nullptr
                                     : SkeletonDataSet::Load(engine().resources())->Find(skeletonDataName);
    if (!data_ && !skeletonDataName.empty()) {
      engine::MissingNames::Of(engine()).Report(engine::NameKind::kSkeleton, skeletonDataName);
      engine::Log::Error(engine::Log::Line("skeleton: no skeleton data \"", skeletonDataName, "\" on ",
                                           object().Path()));
    }
  }
  valid_ = data_ != nullptr;
  // Built even when data_ is null, so skeleton() and state() have an object to return while
  // valid() is false.
  skeleton_ = std::make_shared<Skeleton>(data_);
  state_ = std::make_shared<AnimationState>(data_);
  if (data_) {
    // The data name is copied into the callback, so it does not depend on this component; the
    // engine is held by reference and must outlive the state.
    state_->onUnknownAnimation = [&engine = engine(), name = data_->name](std::string_view animation) {
      engine::MissingNames::Of(engine).Report(engine::NameKind::kAnimation, name + ":" + std::string(animation));
    };
  }
  if (!initialSkinName.empty() && !skeleton_->SetSkin(initialSkinName)) {
    engine::MissingNames::Of(engine()).Report(engine::NameKind::kSkin, skeletonDataName + ":" + initialSkinName);
    engine::Log::Warning(engine::Log::Line("skeleton ", skeletonDataName, ": no skin \"", initialSkinName, "\""));
  }
  if (!startingAnimation.empty()) {
    state_->SetAnimation(0, startingAnimation, startingLoop);
    // Applied here so that the skeleton has the starting pose before the first Update.
    state_->Apply(*skeleton_);
  }
}

bool SkeletonAnimation::SetSkeletonData(std::string_view name) {
  auto data = SkeletonDataSet::Load(engine().resources())->Find(name);
  if (!data) {
    engine::MissingNames::Of(engine()).Report(engine::NameKind::kSkeleton, name);
    engine::Log::Error(engine::Log::Line("skeleton: no skeleton data \"", name, "\""));
    return false;
  }
  SetSkeletonData(std::move(data));
  return true;
}

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  // The name must follow the data before Initialize runs, or the name check there would look up
  // the old name and discard this data.
  skeletonDataName = data_ ? data_->name : std::string();
  Initialize(true);
}

bool SkeletonAnimation::SetMaterial(std::string_view name) {
  if (name == "normal") {
    material_ = FigureMaterial::kNormal;
  } else if (name == "outline") {
    material_ = FigureMaterial::kOutline;
  } else if (name == "lockOutline") {
    material_ = FigureMaterial::kLockOutline;
  } else {
    return false;
  }
  return true;
}

void SkeletonAnimation::Update(float delta) {
  // A listener may re-initialise this component mid-update: the old state
  // lives until its update returns, and the new one poses the skeleton.
  const std::shared_ptr<AnimationState> running = state_;
  running->Update(delta);
  state_->Apply(*skeleton_);
}

FigurePose SkeletonAnimation::CurrentPose() const {
  const SkeletonData& d = skeleton_->data();
  FigurePose pose;
  pose.figure = d.figure;
  pose.label = d.label.empty() ? std::string_view(d.name) : std::string_view(d.label);
  pose.animation = skeleton_->poseAnimation();
  pose.time = skeleton_->poseTime();
  pose.duration = skeleton_->poseDuration();
  pose.primary = skeleton_->primary();
  pose.secondary = skeleton_->secondary();
  pose.accent = skeleton_->accent();
  pose.mark = skeleton_->mark();
  pose.size = d.size;
  return pose;
}

std::optional<engine::Vec2> SkeletonAnimation::AttachmentPoint(std::string_view name) const {
  auto point = skeleton_->data().FindPoint(name);
  if (!point) return std::nullopt;
  // Both terms are in data units, so they are added before scaling: a point (0.2, 0.5) with a body
  // offset (0, 0.1) gives (20, 60) at a scale of 100.
  return (*point + FigureBodyOffset(CurrentPose())) * unitScale_;
}

std::optional<engine::Vec3> SkeletonAnimation::AttachmentWorldPosition(std::string_view name) const {
  auto local = AttachmentPoint(name);
  if (!local) return std::nullopt;
  return object().TransformPoint(engine::Vec3(*local));
}

void SkeletonAnimation::DescribeFigure(std::vector<FigurePart>& out) const {
  // The caller's list may already hold parts; only those appended from here on are tinted and
  // scaled.
  const size_t first = out.size();
  BuildFigure(CurrentPose(), out);
  const engine::Color outlineColor = material_ == FigureMaterial::kOutline
                                         ? engine::Color::Bytes(255, 236, 120)
                                         : engine::Color::Bytes(255, 96, 96);
  // Taken from the shorter side in data units and scaled in the loop: a 2 by 1 figure gets 0.06,
  // which is 6 pixels at 100 pixels per unit.
  const float outlineWidth = 0.06f * std::min(skeleton_->data().size.x, skeleton_->data().size.y);
  for (size_t i = first; i < out.size(); ++i) {
    FigurePart& p = out[i];
    const engine::Color tint = Multiply(skeleton_->color, skeleton_->SlotColor(p.slot));
    p.fill = Multiply(p.fill, tint);
    p.outline = Multiply(p.outline, {tint.r, tint.g, tint.b, tint.a});
    // This replaces the outline after tinting, so the highlight keeps its own colour. Only the
    // whole-skeleton alpha is applied to it, letting it fade with the figure; slot tints do not
    // touch it.
    if (material_ != FigureMaterial::kNormal && p.slot == "body") {
      p.outline = outlineColor;
      p.outline.a *= skeleton_->color.a;
      p.outlineWidth = outlineWidth;
    }
    p.center = p.center * unitScale_;
    p.size = p.size * unitScale_;
    p.outlineWidth *= unitScale_;
    p.cornerRadius *= unitScale_;
  }
}

}  // namespace anim
