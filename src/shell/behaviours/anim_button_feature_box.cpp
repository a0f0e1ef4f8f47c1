/*
 * Bobs the icon part while the button is shown and switches its outline on and off; a missing part
 * is skipped.
 */
#include "shell/behaviours/anim_button_feature_box.h"

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "shell/behaviours/move_top_down.h"

namespace shell {

void AnimButtonFeatureBox::OnShown() {
  if (engine::Object* part = ogMove.get()) StartBob(*part);
}

void AnimButtonFeatureBox::OnHidden() {
  // The bob loops without end, so it has to be killed here.
  if (engine::Object* part = ogMove.get()) engine().tweens().KillTarget(part);
}

void AnimButtonFeatureBox::OnOutLine() {
  if (anim::SkeletonAnimation* picture = anim.get()) picture->SetMaterial(outlineMat);
  if (ui::Image* image = outLineBtn.get()) image->color = engine::Color::White();
}

void AnimButtonFeatureBox::OffOutLine() {
  if (anim::SkeletonAnimation* picture = anim.get()) picture->SetMaterial(normalMat);
  // White with zero alpha hides the outline image without deactivating its object.
  if (ui::Image* image = outLineBtn.get()) image->color = engine::Color{1, 1, 1, 0};
}

}  // namespace shell
