#pragma once

#include <functional>

#include "platform/engine/core/component.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/asset_bundle_database.h"

namespace shell {

// Gives the UI skeleton on its object its skeleton data from a content pack
// (a pet bird in the shop or the home). Loads by itself on the object's first
// frame unless `isParseOnLoad` is off.
class AB_SkeletonGraphicParse : public engine::Component {
 public:
  bool isParseOnLoad = true;
  AssetBundleContent content;

  // Requests the skeleton data behind the minimised waiting box; on success
  // the skeleton is rebuilt from it, with the data's animation mixes. Both
  // actions may be empty; neither runs once this component is gone.
  void Init(std::function<void()> onSuccess = {}, std::function<void(AssetBundleController::ErrorCode)> onFail = {});

 protected:
  void OnStarted() override;
};

}  // namespace shell
