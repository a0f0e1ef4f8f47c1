#pragma once

#include <functional>

#include "platform/engine/core/component.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/asset_bundle_database.h"

namespace shell {

// Fills the UI image on its object with a picture from a content pack. Loads
// by itself on the object's first frame unless `isParseOnLoad` is off; then it
// shows nothing until Init is called.
class AB_ImageParse : public engine::Component {
 public:
  bool isParseOnLoad = true;
  AssetBundleContent content;

  // Requests the picture behind the minimised waiting box. Both actions may
  // be empty; neither runs once this component is gone.
  void Init(std::function<void()> onSuccess = {}, std::function<void(AssetBundleController::ErrorCode)> onFail = {});

 protected:
  void OnStarted() override;
};

}  // namespace shell
