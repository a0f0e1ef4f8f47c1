/*
 * Asks the pack controller for skeleton data and hands it to the SkeletonGraphic on the same
 * object. The data is shared, not copied, so several views can show one skeleton; failures are
 * logged and passed on.
 */
#include "shell/content_packs/ab_skeleton_graphic_parse.h"

#include "platform/anim/skeleton_animation.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"

namespace shell {

void AB_SkeletonGraphicParse::OnStarted() {
  if (isParseOnLoad) Init();
}

void AB_SkeletonGraphicParse::Init(std::function<void()> onSuccess,
                                   std::function<void(AssetBundleController::ErrorCode)> onFail) {
  auto self = RefAs<AB_SkeletonGraphicParse>();
  AssetBundleController::Instance().DownloadOrCache<std::shared_ptr<const anim::SkeletonData>>(
      content,
      [self, onSuccess](std::shared_ptr<const anim::SkeletonData> data) {
        AB_SkeletonGraphicParse* view = self.get();
        // The component may have been removed while the pack was being fetched or opened, so it is
        // looked up again first.
        if (!view) return;
        // The mixes travel with the data: the rebuilt state reads them from it.
        if (auto* graphic = view->object().GetComponent<anim::SkeletonGraphic>()) graphic->SetSkeletonData(data);
        // Also reached when the object has no SkeletonGraphic.
        if (onSuccess) onSuccess();
      },
      [self, onFail](AssetBundleController::ErrorCode code) {
        if (!self) return;
        engine::Log::Error(engine::Log::Line("AB_SkeletonGraphicParse: ", AssetBundleController::ErrorCodeName(code)));
        if (onFail) onFail(code);
      },
      true);
}

}  // namespace shell
