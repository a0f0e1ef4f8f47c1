#pragma once

// The one check that every name a built tree of objects holds resolves; the
// all-resources test runs it over every scene and template, popup tests over
// the popup they build.

#include <string>

#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/scene/resources.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"

namespace test_support {

// Looks up every name the components of `object` and its children (shown or
// not) hold, through the same tables the game draws and plays from, so a
// miss lands in MissingNames as it would at run time.
inline void ResolveNames(engine::Engine& e, const engine::Object& object) {
  engine::MissingNames& missing = engine::MissingNames::Of(e);
  ui::SpriteCatalogue& sprites = ui::UiSystem::Of(e).sprites();
  auto sprite = [&](const std::string& name) {
    if (!name.empty()) sprites.Get(name);
  };
  for (const auto& component : object.components()) {
    if (auto* image = dynamic_cast<const ui::Image*>(component.get())) sprite(image->sprite);
    if (auto* renderer = dynamic_cast<const render::SpriteRenderer*>(component.get())) sprite(renderer->sprite);
    if (auto* localize = dynamic_cast<const shell::UILocalize*>(component.get())) {
      shell::Localization::Current().Get(localize->key);
    }
    if (auto* localize = dynamic_cast<const shell::UILocalizeWithNumber*>(component.get())) {
      shell::Localization::Current().Get(localize->key);
    }
    if (auto* text = dynamic_cast<const ui::Text*>(component.get())) {
      // A key shown as its own text is a lookup that missed.
      const std::string& shown = text->text;
      if (shown.size() > 2 && shown.rfind("s_", 0) == 0 && shown.find(' ') == std::string::npos) {
        missing.Report(engine::NameKind::kText, shown + " (shown on " + object.Path() + ")");
      }
    }
    if (auto* skeleton = dynamic_cast<const anim::SkeletonAnimation*>(component.get())) {
      if (skeleton->skeletonDataName.empty()) continue;
      auto data = anim::SkeletonDataSet::Load(e.resources())->Find(skeleton->skeletonDataName);
      if (!data) {
        missing.Report(engine::NameKind::kSkeleton, skeleton->skeletonDataName);
        continue;
      }
      if (!skeleton->initialSkinName.empty() && !data->FindSkin(skeleton->initialSkinName)) {
        missing.Report(engine::NameKind::kSkin, skeleton->skeletonDataName + ":" + skeleton->initialSkinName);
      }
      if (!skeleton->startingAnimation.empty() && !data->FindAnimation(skeleton->startingAnimation)) {
        missing.Report(engine::NameKind::kAnimation, skeleton->skeletonDataName + ":" + skeleton->startingAnimation);
      }
    }
  }
  for (const engine::Object* child : object.children()) ResolveNames(e, *child);
}

}  // namespace test_support
