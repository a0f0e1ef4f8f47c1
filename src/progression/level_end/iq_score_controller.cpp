#include "progression/level_end/iq_score_controller.h"

#include "platform/ui/text.h"

namespace progression {

void IQScoreController::Init() {
  aroundPlayers.clear();
  ShowText(0);
  GetPlayersAround();
}

void IQScoreController::ShowText(int add) {
  score += add;
  if (ui::Text* text = iqScoreText.get()) text->text = std::to_string(score);
}

void IQScoreController::GetPlayersAround() {}

}  // namespace progression
