#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace ui {
class Button;
class InputField;
class Text;
}  // namespace ui

namespace devtools {

// Sets the duel score by hand: the typed score becomes the player's, is
// posted to the "PvPScore" board, and the duel lobby opens once it is in.
// The label shows the current duel score.
class PVPTest : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> setScoreButton;
  engine::Ref<ui::InputField> setScoreField;
  engine::Ref<ui::Text> nowScore;

  void SetScore();

 protected:
  void OnCreated() override;
  void OnFrame() override;
};

}  // namespace devtools
