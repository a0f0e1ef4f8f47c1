#pragma once

#include <string>

#include "shell/popups/popup_builders.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine
namespace ui {
class Button;
class Canvas;
}  // namespace ui

namespace shell {

class PopupRewardBase;

// The parts of a reward popup's template: the shared reward popup's look,
// for boxes built on PopupRewardBase to add their own controls to.
struct RewardPopupParts {
  engine::Object* root = nullptr;
  ui::Button* background = nullptr;
  PanelParts panel;
  // The cells' parent (a grid) and the claim button of the button row.
  engine::Object* content = nullptr;
  ui::Button* claim = nullptr;
  ui::Canvas* sparkles = nullptr;
  ui::Canvas* cells = nullptr;
};
RewardPopupParts CreateRewardPopup(engine::Engine& engine, std::string name);
// The base's designer values from those parts (in the box's set-up).
void SetRewardPopupParts(PopupRewardBase& box, const RewardPopupParts& parts);

// Registers the shell's templates with the engine: the shared popups
// ("UI/Popups/ConfirmBox", "UI/Popups/WaitingBox", "UI/Popups/PopupRewardBase"),
// the reward cells ("UI/Cells/RewardElement", "UI/Cells/RewardIAPElement")
// the toast view ("UI/Effects/MoneyEffect") and the happy-score heart
// ("UI/Effects/Heart").
void RegisterShellTemplates(engine::Engine& engine);

}  // namespace shell
