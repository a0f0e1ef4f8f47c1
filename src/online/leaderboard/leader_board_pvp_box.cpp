/*
 * Builds the duel leaderboard panel and starts its two halves, the list and the player's own row.
 * They meet only in the PvP BoardShared, where Init also puts the panel's medals. The score text
 * is read from the local profile, not from the backend.
 */
#include "online/leaderboard/leader_board_pvp_box.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/profile/use_profile.h"

namespace online {

void LeaderBoardPvPBox::Init() {
  BoardShared& board = BoardShared::Of(engine(), BoardKind::PvP);
  // Rows read their medals from the shared board while being painted, so these are set before
  // InitState requests any.
  board.goldMedal = goldMedal;
  board.sliverMedal = sliverMedal;
  if (LaybelLeaderBoard* list = laybelLeaderBoard.get()) list->Init();
  InitState();
}

void LeaderBoardPvPBox::InitState() {
  // The list goes first: it sets isRequesting, which the own row waits on. Reversed, that wait
  // could end on old rows.
  if (LaybelLeaderBoard* list = laybelLeaderBoard.get()) list->InitState();
  if (LaybelInfoPlayer* me = laybelMe.get()) me->InitStateProfileMe(kBoardName);
  if (ui::Text* score = tvScorePvP.get()) score->text = std::to_string(shell::UseProfile::Current().ScorePvP());
}

LeaderBoardPvPBox* BuildLeaderBoardPvPBox(engine::Object& parent) {
  engine::Engine& e = parent.engine();
  engine::Object* root = ui::CreateUiObject(parent, "LeaderBoardPvPBox", {0.5f, 0.5f}, {860, 1400});
  engine::Object* list = e.resources().Instantiate(kPvPListTemplate, root);
  engine::Object* me = e.resources().Instantiate(kPvPRowTemplate, root);
  if (me) {
    ui::RectOf(*me).SetAnchors({0.5f, 0}, {0.5f, 0});
    ui::RectOf(*me).SetAnchoredPosition({0, 70});
    me->SetName("PlayerItem");
  }
  engine::Object* scoreObject = ui::CreateUiObject(*root, "ScorePvP", {0.5f, 1}, {400, 80}, {0, -40});
  ui::Text* score = ui::AddText(*scoreObject, "0", 44, ui::kInk, ui::TextAnchor::kMiddleCenter, true);
  return root->AddComponentWith<LeaderBoardPvPBox>([&](LeaderBoardPvPBox& box) {
    if (LaybelLeaderBoard* board = list ? list->GetComponent<LaybelLeaderBoard>() : nullptr) {
      box.laybelLeaderBoard = board->RefAs<LaybelLeaderBoard>();
    }
    if (LaybelInfoPlayer* row = me ? me->GetComponent<LaybelInfoPlayer>() : nullptr) {
      // Gives the row its own head colour outside the podium.
      row->laybelInfo = TypeLableInfoPlayer::Player;
      box.laybelMe = row->RefAs<LaybelInfoPlayer>();
    }
    box.tvScorePvP = score->RefAs<ui::Text>();
  });
}

}  // namespace online
