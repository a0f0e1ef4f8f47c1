#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "economy/screens/accumulation/accum_reward_controller.h"
#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"
#include "shell/popups/gift_reward_show.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace progression {

class IQScorePassController;
class RewardLable;

// The popup that closes a won level: the level's IQ score goes into the
// profile, the campaign reward of the level is paid and shown, the progress
// towards the next pet bird fills (and the bird is the player's once its
// level is reached), and the next button leads on to the next level.
class WinBox : public shell::BaseBox, public economy::AccumRewardHost {
 public:
  // How far the complete block moves up when no IQ pass bar is shown.
  static constexpr float kMoveUpCompleteContent = 110;
  // The progress fill, and each half of the egg's pulse at a bird.
  static constexpr float kFillSeconds = 0.5f;
  static constexpr float kEggPulseSeconds = 0.5f;
  static constexpr float kEggPulseScale = 1.5f;

  // ---- designer values ----
  engine::Ref<ui::Button> nextLevelBtn;
  engine::ObjectRef winIcon;
  engine::ObjectRef accumulationReward;
  engine::ObjectRef completeContent;
  engine::ObjectRef levelRewardContent;
  engine::Ref<economy::AccumRewardController> accumRewardController;
  // Its iqScoreText shows the level's IQ score.
  engine::Ref<IQScorePassController> iqScorePassController;
  engine::Ref<RewardLable> coinReward;
  engine::Ref<RewardLable> gemReward;
  engine::Ref<RewardLable> pieceReward;
  engine::Ref<RewardLable> specialPieceReward;
  engine::ObjectRef progessObject;
  engine::Ref<ui::Image> unlockBirdProgess;
  engine::Ref<ui::Text> tvPercent;
  engine::ObjectRef iconEggBird;

  // The live popup of the scene, or nullptr.
  static WinBox* instance();
  // Made from "UI/Popups/WinBox" once per scene (then Init); every call
  // refreshes its contents. Both arguments are accepted and not used. The
  // caller shows it.
  static WinBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState();
  void DisableContent() override;
  void MoveUpCompleteContent();
  // The next button and the back key: the click, an interstitial
  // ("Video_NextLevel"), then the pop and the next level. Once per popup.
  void Close() override;
  void OnClickNextLevel() { Close(); }
  void LoadView() {}

  // The percentage the progress shows for a current level, on a pet-bird
  // catalogue's unlock levels in rising order; nothing past the last bird.
  // `reached` tells whether the level is the bird's own.
  struct BirdProgress {
    size_t bird = 0;
    int shown = 0;
    bool reached = false;
  };
  static std::optional<BirdProgress> ProgressTowardsBird(const std::vector<int>& unlockLevels, int currentLevel);

  // economy::AccumRewardHost. The next button shows only while no part of
  // the popup holds it hidden: the accumulated reward keeps it hidden for
  // its own popup, which a pet bird's unlock must not undo.
  engine::Object* WinIcon() override { return winIcon.get(); }
  engine::Object* AccumulationPanel() override { return accumulationReward.get(); }
  void HoldNextLevelButton() override;
  void ReleaseNextLevelButton() override;
  int nextLevelButtonHolds() const { return nextLevelHolds_; }

 private:
  void UpdateIQScore();
  void HandelShowReward();
  void HandleShowProgessUnlockBird();
  void HandleCompleteProgess(std::vector<shell::GiftRewardShow> giftRewardShows);
  void ShowNextLevelButton();

  int nextLevelHolds_ = 0;
  bool leaving_ = false;
};

}  // namespace progression
