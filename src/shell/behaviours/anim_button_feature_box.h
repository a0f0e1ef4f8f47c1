#pragma once

#include "platform/anim/figure.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace anim {
class SkeletonAnimation;
}
namespace ui {
class Image;
}

namespace shell {

// A button of the features popup: its icon part bobs while shown, and the
// popup outlines the button it points at.
class AnimButtonFeatureBox : public engine::Component {
 public:
  engine::Ref<anim::SkeletonAnimation> anim;
  anim::FigureMaterial normalMat = anim::FigureMaterial::kNormal;
  anim::FigureMaterial outlineMat = anim::FigureMaterial::kOutline;
  engine::ObjectRef outLine;
  // The part that bobs.
  engine::ObjectRef ogMove;
  engine::Ref<ui::Image> outLineBtn;

  void OnOutLine();
  void OffOutLine();

 protected:
  void OnShown() override;
  void OnHidden() override;
};

}  // namespace shell
