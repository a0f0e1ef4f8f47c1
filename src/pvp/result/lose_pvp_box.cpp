/*
 * Shows the player his lost duel and leads him back to the lobby or into another fight. Setup
 * loads or reuses the box, ties the buttons when the box is new, and fills the card using the
 * score from before the match. Close asks for an interstitial and goes to the lobby in its
 * callback. From then on leaving_ stops both buttons.
 */
#include "pvp/result/lose_pvp_box.h"

#include <string>

#include "economy/rewards/root_services.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "pvp/ranking/rank_controller.h"
#include "pvp/result/lable_popup_win.h"
#include "pvp/result/win_pvp_box.h"
#include "shell/core/bind_click.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace pvp {

LosePvPBox* LosePvPBox::instance() { return shell::BoxInstance<LosePvPBox>::Get(); }

LosePvPBox* LosePvPBox::Setup(int scoreBefore, bool /*isSaveBox*/, std::function<void()> /*reopen*/,
                              bool isLostConnect) {
  bool made = false;
  LosePvPBox* box = shell::BoxInstance<LosePvPBox>::LoadOnce(shell::PathTemplates::LOSE_PVP_BOX, made);
  if (!box) return nullptr;
  if (made) {
    shell::BindClick(box->btnBack, *box, [](LosePvPBox& popup) { popup.Close(); });
    shell::BindClick(box->btnFight, *box, [](LosePvPBox& popup) { popup.HandleFight(); });
  }
  // A reused box may still hold true from its last Close, which would leave both buttons dead.
  box->leaving_ = false;
  if (engine::Object* mark = box->_lostConnect.get()) {
    mark->SetActive(isLostConnect);
    if (isLostConnect) {
      // Set to 0 first so that the mark grows from nothing to full size in half a second, on a
      // reused box too.
      mark->SetLocalScale(0);
      engine::Tween::To(
          mark, [mark] { return mark->localScale().x; }, [mark](float s) { mark->SetLocalScale(s); }, 1.0f,
          kLostConnectSeconds);
    }
  }
  if (LablePopupWin* card = box->infoPlayer.get()) {
    const RankController* ranks = RankController::Instance();
    // The loss belongs to the rung held before the match; the score after it may lie on a lower
    // rung with another loss.
    const RankData* rung = ranks ? ranks->GetRankData(scoreBefore) : nullptr;
    card->ResetLayble();
    // loseScore brings its own minus sign, so -15 reads "-15"; the bottom rung, or no controller,
    // reads "0".
    card->HandleShow(box->loseSprite, std::string(kLoseText), false, std::to_string(rung ? rung->loseScore : 0));
    card->HandleDataForPlayer();
  }
  return box;
}

void LosePvPBox::Close() {
  if (leaving_) return;
  leaving_ = true;
  shell::PlayClickSound();
  // The popup is held by a ref because it may be gone when the callback runs; the return to the
  // lobby happens either way.
  economy::ShowInterstitial(engine(), std::string(kBackPlacement), [self = RefAs<LosePvPBox>()] {
    if (LosePvPBox* popup = self.get()) popup->CloseInBase();
    ReturnToDuelLobby();
  });
}

void LosePvPBox::HandleFight() {
  // Refused once Close has begun, since the return to the lobby is already under way.
  if (leaving_) return;
  FightAgain(*this);
}

namespace {

using engine::Object;

Object* BuildLosePvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "LosePvPBox");
  shell::AddDimmedBackground(*root);
  Object* panel = ui::CreateUiObject(*root, "Panel", {0.5f, 0.5f}, {1000, 1000});
  LablePopupWin* own = BuildLablePopupWin(*panel, "InfoPlayer", {0, 120});
  Object* lost = AddResultMark(*panel, "LostConnect", "s_lost_connect");
  const ResultButtons buttons = AddResultButtons(*panel);
  root->AddComponentWith<LosePvPBox>([&](LosePvPBox& box) {
    box.isPopup = true;
    box.mainPanel = panel->ref();
    box.infoPlayer = own->RefAs<LablePopupWin>();
    box.btnBack = buttons.back->RefAs<ui::Button>();
    box.btnFight = buttons.fight->RefAs<ui::Button>();
    box._lostConnect = lost->ref();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterLosePvPBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::LOSE_PVP_BOX), BuildLosePvPBox);
}

}  // namespace pvp
