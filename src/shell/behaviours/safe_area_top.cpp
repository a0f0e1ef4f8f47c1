/*
 * Moves the top edge down once, at creation, in the rectangle's own units.
 */
#include "shell/behaviours/safe_area_top.h"

#include "platform/engine/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace shell {

void SafeAreaTop::OnCreated() {
  ui::RectTransform& rect = ui::RectOf(object());
  const float screenHeight = static_cast<float>(engine().screenHeight());
  if (screenHeight <= 0) return;
  const float safeTop = ui::UiSystem::Of(engine()).safeArea().yMax();
  // With a screen 2000 high, safeTop 1900 and a rectangle 1000 high, the offset is -50.
  const float offset = -(rect.rect().height * (screenHeight - safeTop) / screenHeight);
  rect.SetOffsetMax({rect.offsetMax().x, offset});
}

}  // namespace shell
