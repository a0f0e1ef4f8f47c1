/*
 * Builds the happy-score ranking popup in code and connects its list, own row and close button.
 * Registration has to come before the first Setup, which loads the box by the path the builder is
 * registered under. The builder fills in the references that Init and InitState later read.
 */
#include "home/leader_board_happy_score_box.h"

#include <string>

#include "online/leaderboard/laybel_leader_board.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace home {
namespace {

using engine::Object;
using online::BoardKind;
using online::LaybelInfoPlayer;
using online::LaybelLeaderBoard;

constexpr const char* kTitleKey = "s_happy_ranking";

// Either inner template may fail to instantiate; the matching reference then stays empty, and Init
// and InitState pass over it. A null parent leaves the popup root unparented.
Object* BuildLeaderBoardHappyScoreBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "LeaderBoardHappyScoreBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText(kTitleKey), {900, 1500});
  // The component gets the same key as the text set above, so both name one title.
  parts.title->object().AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = kTitleKey; });
  Object* list = e.resources().Instantiate(online::kHappyListTemplate, parts.panel);
  if (list) ui::RectOf(*list).SetAnchoredPosition({0, 40});
  Object* me = e.resources().Instantiate(online::kHappyRowTemplate, parts.panel);
  if (me) {
    // Both anchors at (0.5, 0) tie the row to the middle of the panel's bottom edge, and the
    // offset then lifts it by 90 units.
    ui::RectOf(*me).SetAnchors({0.5f, 0}, {0.5f, 0});
    ui::RectOf(*me).SetAnchoredPosition({0, 90});
    me->SetName("PlayerItem");
  }
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<LeaderBoardHappyScoreBox>([&](LeaderBoardHappyScoreBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.closeBtn = close->RefAs<ui::Button>();
    if (LaybelLeaderBoard* board = list ? list->GetComponent<LaybelLeaderBoard>() : nullptr) {
      box.laybelLeaderBoardHappyScore = board->RefAs<LaybelLeaderBoard>();
    }
    if (LaybelInfoPlayer* row = me ? me->GetComponent<LaybelInfoPlayer>() : nullptr) {
      row->laybelInfo = online::TypeLableInfoPlayer::Player;
      box.laybelInfoPlayerHappyScore = row->RefAs<LaybelInfoPlayer>();
    }
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

LeaderBoardHappyScoreBox* LeaderBoardHappyScoreBox::instance() {
  return shell::BoxInstance<LeaderBoardHappyScoreBox>::Get();
}

LeaderBoardHappyScoreBox* LeaderBoardHappyScoreBox::Setup(bool /*isSaveBox*/, std::function<void()> /*reopen*/) {
  bool made = false;
  LeaderBoardHappyScoreBox* box =
      shell::BoxInstance<LeaderBoardHappyScoreBox>::LoadOnce(shell::PathTemplates::LEADER_BOARD_HAPPY_SCORE_BOX, made);
  // A failed load ends here, so callers must test for nullptr before showing the box.
  if (!box) return nullptr;
  if (made) box->Init();
  box->InitState();
  return box;
}

void LeaderBoardHappyScoreBox::Init() {
  if (ui::Button* close = closeBtn.get()) {
    // Clearing first leaves a single close handler, so one click runs OnClose once. The handler
    // holds a Ref and resolves it when clicked, so it does nothing once the box is gone.
    close->onClick.RemoveAllListeners();
    Keep(close->onClick.AddListener([self = RefAs<LeaderBoardHappyScoreBox>()] {
      if (LeaderBoardHappyScoreBox* box = self.get()) box->OnClose();
    }));
  }
  // The medal names go into the state shared for this board kind before the list's own Init runs.
  online::BoardShared& board = online::BoardShared::Of(engine(), BoardKind::HappyScore);
  board.goldMedal = goldMedal;
  board.sliverMedal = sliverMedal;
  if (LaybelLeaderBoard* list = laybelLeaderBoardHappyScore.get()) list->Init();
}

void LeaderBoardHappyScoreBox::InitState() {
  if (LaybelLeaderBoard* list = laybelLeaderBoardHappyScore.get()) list->InitState();
  if (LaybelInfoPlayer* me = laybelInfoPlayerHappyScore.get()) me->InitStateProfileMe(kBoardName);
}

void LeaderBoardHappyScoreBox::OnClose() {
  CloseInBase();
  shell::PlayClickSound();
}

void RegisterLeaderBoardHappyScoreBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::LEADER_BOARD_HAPPY_SCORE_BOX),
                                      BuildLeaderBoardHappyScoreBox);
}

}  // namespace home
