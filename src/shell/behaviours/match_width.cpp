/*
 * Sets the camera's orthographic size, which is half the visible height, from the wanted width and
 * the screen's aspect.
 */
#include "shell/behaviours/match_width.h"

#include "platform/engine/scene/camera.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace shell {

void MatchWidth::Init() {
  engine::Camera& camera = engine().camera();
  // For sceneWidth 10 on a 1080 x 1920 screen: 10 / 1080 * 0.5 * 1920, about 8.89.
  const float desiredHalfHeight =
      sceneWidth / static_cast<float>(engine().screenWidth()) * 0.5f * static_cast<float>(engine().screenHeight());
  camera.orthographicSize = desiredHalfHeight;
  engine::Log::Info(engine::Log::Line("desiredHalfHeight ", desiredHalfHeight));
}

}  // namespace shell
