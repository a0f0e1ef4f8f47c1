#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"

namespace ui {
class Text;
}

namespace progression {

class IQScorePlayerBadge;
class WinBox;

// The win popup's IQ pass: the player's badge counts up to the new total,
// then overtakes the three players ranked just below, one after another,
// and a gold badge pops. It runs only online, logged in and with three such
// players known; otherwise the bar stays hidden and the popup's content
// moves up into its place, once.
class IQScorePassController : public engine::Component {
 public:
  static constexpr float kSwapSeconds = 0.25f;
  static constexpr float kGoldUpSeconds = 0.2f;
  static constexpr float kGoldDelaySeconds = 0.1f;
  static constexpr float kGoldDownSeconds = 0.12f;
  static constexpr float kGoldScale = 1.2f;

  // ---- designer values ----
  engine::ObjectRef passBar;
  engine::Ref<IQScorePlayerBadge> player1;
  engine::Ref<IQScorePlayerBadge> player2;
  engine::Ref<IQScorePlayerBadge> player3;
  // The player's own badge, which travels, and its gold twin.
  engine::Ref<IQScorePlayerBadge> player4;
  engine::Ref<IQScorePlayerBadge> goldBadge;
  // The level's IQ score (written by the win popup).
  engine::Ref<ui::Text> iqScoreText;
  std::string soundUp1;
  std::string soundUp2;
  std::string soundUp3;

  // ---- run time ----
  engine::Vec2 originalPos1, originalPos2, originalPos3, originalPos4;

  // Once, when the win popup is wired.
  void Init(WinBox& winBox);
  // The players below shown on the three badges (placeholders for the ones
  // not known); asks again while none is known.
  void InitPlayersAround();
  // After the level's score went into the profile; online and logged in only.
  void StartAnim();

 private:
  bool OnlineAndLoggedIn();
  void HideBarAndMoveUp();
  void Step1();
  void Swap(const engine::Ref<IQScorePlayerBadge>& passed, engine::Vec2 to, engine::Vec2 passedTo,
            const std::string& sound, void (IQScorePassController::*next)());
  void Step2();
  void Step3();
  void Step4();
  void Step5();

  engine::Ref<WinBox> controller_;
  bool movedUp_ = false;
};

}  // namespace progression
