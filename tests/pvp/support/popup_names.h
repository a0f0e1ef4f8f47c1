#pragma once

// What a built popup names that the shipped tables do not hold: sprites of
// its images, localisation keys of its texts, skeletons and their starting
// animations. Header-only; the duel popup tests share it.

#include <string>
#include <vector>

#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"

namespace pvp::testing {

inline void CollectUnresolved(engine::Engine& e, const engine::Object& object, std::vector<std::string>& out) {
  ui::SpriteCatalogue& sprites = ui::UiSystem::Of(e).sprites();
  for (const auto& component : object.components()) {
    if (auto* image = dynamic_cast<const ui::Image*>(component.get())) {
      if (!image->sprite.empty() && !sprites.Has(image->sprite)) out.push_back("sprite " + image->sprite);
    }
    if (auto* localize = dynamic_cast<const shell::UILocalize*>(component.get())) {
      if (!shell::Localization::Current().Has(localize->key)) out.push_back("text " + localize->key);
    }
    if (auto* skeleton = dynamic_cast<const anim::SkeletonAnimation*>(component.get())) {
      auto data = anim::SkeletonDataSet::Load(e.resources())->Find(skeleton->skeletonDataName);
      if (!data) {
        out.push_back("skeleton " + skeleton->skeletonDataName);
      } else if (!skeleton->startingAnimation.empty() && !data->FindAnimation(skeleton->startingAnimation)) {
        out.push_back("animation " + skeleton->startingAnimation);
      }
    }
  }
  for (const engine::Object* child : object.children()) CollectUnresolved(e, *child, out);
}

inline std::vector<std::string> Unresolved(engine::Engine& e, const engine::Object& root) {
  std::vector<std::string> out;
  CollectUnresolved(e, root, out);
  return out;
}

}  // namespace pvp::testing
