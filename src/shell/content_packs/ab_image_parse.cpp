/*
 * Asks the pack controller for a Sprite and, when it arrives, registers its drawing with the UI's
 * sprite catalogue and sets it on the Image of the same object. Failures are logged and passed on.
 */
#include "shell/content_packs/ab_image_parse.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

namespace shell {

void AB_ImageParse::OnStarted() {
  if (isParseOnLoad) Init();
}

void AB_ImageParse::Init(std::function<void()> onSuccess,
                         std::function<void(AssetBundleController::ErrorCode)> onFail) {
  auto self = RefAs<AB_ImageParse>();
  AssetBundleController::Instance().DownloadOrCache<Sprite>(
      content,
      [self, onSuccess](Sprite sprite) {
        AB_ImageParse* view = self.get();
        // The answer comes at least a frame later when it succeeds, so the component is looked up
        // again here rather than captured as a raw pointer.
        if (!view) return;
        if (auto* image = view->object().GetComponent<ui::Image>()) {
          image->SetSprite(sprite.RegisterWith(ui::UiSystem::Of(view->engine()).sprites()));
        }
        engine::Log::Info(engine::Log::Line("ImageCheck: ", sprite.rect.height, " ", sprite.rect.width));
        // Also reached when the object has no Image.
        if (onSuccess) onSuccess();
      },
      [self, onFail](AssetBundleController::ErrorCode code) {
        if (!self) return;
        engine::Log::Error(engine::Log::Line("AB_ImageParse: ", AssetBundleController::ErrorCodeName(code)));
        if (onFail) onFail(code);
      },
      true);
}

}  // namespace shell
