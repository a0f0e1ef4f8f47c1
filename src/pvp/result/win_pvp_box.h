#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/core/handle.h"
#include "platform/engine/timing/scheduler.h"
#include "pvp/match/pvp1_controller.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
}

namespace pvp {

class LablePopupWin;

// Texts of the result cards; the same in every language.
inline constexpr std::string_view kWinText = "Win";
inline constexpr std::string_view kLoseText = "Lose";
inline constexpr std::string_view kDrawText = "Draw";
inline constexpr std::string_view kDrawChange = "+ 0";

// The popup over the duel scene after a won or drawn match: both players'
// cards with the outcome, the totals and the duel score's change. Back
// returns to the duel lobby past an interstitial; fight again goes straight
// to the next search (or to the ticket shop without a ticket).
class WinPvPBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kBackPlacement = "Video_WinPvPBack";
  static constexpr double kRankCheckDelay = 1;

  // ---- designer values ----
  engine::Ref<LablePopupWin> lablePlayer;
  engine::Ref<LablePopupWin> lableOtherPlayer;
  std::string winSprite = "cell_bg_me";
  std::string loseSprite = "cell_bg_alt";
  engine::Ref<ui::Button> btnBack;
  engine::Ref<ui::Button> btnFight;
  engine::ObjectRef _otherSurrender;

  // ---- run time ----
  EndGameType endGameType = EndGameType::Win;
  // The player's duel score before the match.
  int pvpScore = 0;

  static WinPvPBox* instance();
  // Made from "UI/Popups/WinPvPBox" once per scene; the caller shows it.
  // The save flag and reopen action change nothing.
  static WinPvPBox* Setup(EndGameType type, int scoreBefore, bool isSaveBox, std::function<void()> reopen,
                          bool isOtherSurrender);

  // The rank-up check of the current duel score.
  void CheckRank();
  // Back and the back key: interstitial, then the duel lobby.
  void Close() override;
  void HandleFight();

 protected:
  void OnHidden() override;

 private:
  void ShowCards();
  engine::TimerHandle rankCheck_;
  bool leaving_ = false;
};

void RegisterWinPvPBox(engine::Engine& engine);

// ---- what both result popups do ----

// Game mode back to the campaign and the duel lobby loaded.
void ReturnToDuelLobby();
// With no ticket the ticket shop opens over `box`; otherwise `box` closes
// and the next search starts.
void FightAgain(shell::BaseBox& box);

// The look both result popups share: the home and fight-again buttons at
// the panel's foot, and a line of text (shown by the popup when it applies).
struct ResultButtons {
  ui::Button* back = nullptr;
  ui::Button* fight = nullptr;
};
ResultButtons AddResultButtons(engine::Object& panel);
engine::Object* AddResultMark(engine::Object& panel, const char* name, const char* key);

}  // namespace pvp
