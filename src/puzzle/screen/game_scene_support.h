#pragma once

#include <string>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "puzzle/model/level_config.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace ads_analytics {
class AdmobAds;
}

namespace ui {
class Button;
class Text;
}  // namespace ui

// Small pieces shared by the gameplay screen's files.
namespace puzzle {

class TutorialController;

namespace screen {

// The root's ad service, or one in the scene (tests), or nullptr.
ads_analytics::AdmobAds* Ads(engine::Engine& e);
TutorialController* Tutorial();
void SetActive(const engine::ObjectRef& ref, bool active);
void SetInteractable(const engine::Ref<ui::Button>& ref, bool on);
// The level as the ad calls log it.
std::string LevelText();
// The profile's remover stock of an obstacle kind (0 for None).
int RemoverStock(ExtralPlayType kind);
void SetRemoverStock(ExtralPlayType kind, int value);

struct BoosterButton {
  ui::Button* button = nullptr;
  engine::Object* badge = nullptr;
  ui::Text* count = nullptr;
  engine::Object* video = nullptr;
  ui::Text* videoCaption = nullptr;
};

// The video sign of a button paid with a video: at `position` from `anchor`
// of the button, inside it.
inline constexpr engine::Vec2 kVideoSignSize{64, 50};
// From a round button's centre: in its lower right.
inline constexpr engine::Vec2 kVideoSignAt{48, -50};
engine::Object* MakeVideoSign(engine::Object& button, engine::Vec2 anchor, engine::Vec2 position);

// A round button with its icon, a red count badge at the top right and, for
// when the stock is empty, a video sign inside its upper right with what the
// video gives under it.
BoosterButton MakeBooster(engine::Object& parent, std::string name, const char* icon, engine::Vec2 anchor,
                          engine::Vec2 position, bool withCount);

}  // namespace screen
}  // namespace puzzle
