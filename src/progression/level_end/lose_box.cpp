/*
 * Builds the lose popup and leads both the replay button and Close to OnClickReplay, which waits
 * for the interstitial's callback before it closes the box and loads the scene again.
 */
#include "progression/level_end/lose_box.h"

#include "platform/ui/selectable.h"
#include "progression/progression_support.h"
#include "puzzle/play/game_links.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace progression {

LoseBox* LoseBox::instance() { return shell::BoxInstance<LoseBox>::Get(); }

LoseBox* LoseBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  LoseBox* box = shell::BoxInstance<LoseBox>::LoadOnce(shell::PathTemplates::LOSE_BOX, made);
  if (box && made) box->Init();
  return box;
}

void LoseBox::Init() {
  if (ui::Button* replay = replayBtn.get()) {
    replay->onClick.RemoveAllListeners();
    Keep(replay->onClick.AddListener([self = RefAs<LoseBox>()] {
      if (LoseBox* box = self.get()) box->OnClickReplay();
    }));
  }
}

void LoseBox::OnClickReplay() {
  // A second tap or back key during the ad does nothing.
  if (replaying_) return;
  replaying_ = true;
  shell::PlayClickSound();
  ShowInterstitial(engine(), "Video_ReplayWhenLose", [self = RefAs<LoseBox>()] {
    LoseBox* box = self.get();
    if (!box) return;
    // CloseInBase is used because Close would lead back into OnClickReplay.
    box->CloseInBase();
    puzzle::LoadScene("GamePlay");
  });
}

void LoseBox::Close() { OnClickReplay(); }

}  // namespace progression
