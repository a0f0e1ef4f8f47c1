#include "progression/level_end/win_box.h"

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/gameplay_parts.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/use_profile.h"

namespace progression {

namespace {

// How far the complete block moves up when no IQ pass bar is shown.
constexpr float kMoveUpCompleteContent = 110;

int LevelIQScore() {
  puzzle::GamePlayController* root = puzzle::GamePlayController::Instance();
  puzzle::IQScoreControllerBase* iq = root ? root->iqScoreController.get() : nullptr;
  return iq ? iq->score : 0;
}

}  // namespace

WinBox* WinBox::instance() { return shell::BoxInstance<WinBox>::Get(); }

WinBox* WinBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  WinBox* box = shell::BoxInstance<WinBox>::LoadOnce(shell::PathTemplates::WIN_BOX, made);
  if (!box) return nullptr;
  if (made) box->Init();
  box->InitState();
  return box;
}

void WinBox::Init() {
  if (ui::Button* next = nextLevelBtn.get()) {
    next->onClick.RemoveAllListeners();
    next->onClick.AddListener([self = RefAs<WinBox>()] {
      if (WinBox* box = self.get()) box->Close();
    });
  }
}

void WinBox::InitState() { UpdateIQScore(); }

void WinBox::UpdateIQScore() {
  const int level = LevelIQScore();
  shell::UseProfile profile = shell::UseProfile::Current();
  profile.SetIQScore(profile.IQScore() + level);
  if (ui::Text* text = iqScoreText.get()) text->text = std::to_string(level);
}

void WinBox::DisableContent() {
  if (engine::Object* panel = mainPanel.get()) panel->SetActive(false);
}

void WinBox::MoveUpCompleteContent() {
  engine::Object* content = completeContent.get();
  if (!content) return;
  ui::RectTransform& rect = ui::RectOf(*content);
  engine::Vec2 p = rect.anchoredPosition();
  p.y += kMoveUpCompleteContent;
  rect.SetAnchoredPosition(p);
}

void WinBox::Close() {
  shell::PlayClickSound();
  // No interstitial is shown before the next level until the ads facade exists.
  CloseInBase();
  puzzle::LoadScene("GamePlay");
}

}  // namespace progression
