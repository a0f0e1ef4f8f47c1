#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace anim {
class ClipPlayer;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace pvp {

class ScoreMatchUI;

// The duel screen: wave and time texts, the time-left animation, undo and
// wave replay with their cool-downs, surrender, and the mask over the board
// until the match runs.
class PvP1GameplayScene : public engine::Component {
 public:
  static constexpr int kDefaultReturnCoolDown = 10;
  static constexpr int kDefaultReplayCoolDown = 5;
  // Seconds left from which the time-left animation plays.
  static constexpr int kCommingEndSeconds = 9;
  static constexpr const char* kTimeLeftClip = "timeLeft";

  engine::Ref<ui::Text> waveTxt;
  engine::Ref<ui::Text> timeTxt;
  engine::Ref<anim::ClipPlayer> animTimeLeft;
  engine::Ref<ui::Button> btnSurrender;
  engine::ObjectRef loadingMask;
  engine::Ref<ScoreMatchUI> scoreMatchUI;
  engine::Ref<ui::Button> returnBtn;
  engine::Ref<ui::Image> coolDownReturnImg;
  engine::Ref<ui::Button> replayWaveBtn;
  engine::Ref<ui::Image> coolDownReplayWaveImg;
  bool isCommingEnd = false;

  void Init();
  void UpdateWave(int index);
  void UpdateTime(int seconds);
  void OnClickReturn();
  void OnClickReplayWave();
  void HanderBtnSurrender();
  void ActiveReplayWaveBtn(bool isActive);
  void ClearLoadingMask();

  // Seconds left of each cool-down (0: none running).
  float returnCoolDownLeft() const { return returnLeft_; }
  float replayCoolDownLeft() const { return replayLeft_; }

 protected:
  void OnFrame() override;

 private:
  bool UndoLocked() const;
  bool inited_ = false;
  bool undoWired_ = false;
  bool timeLeftPlayed_ = false;
  float returnLeft_ = 0, returnTotal_ = 0;
  float replayLeft_ = 0, replayTotal_ = 0;
};

}  // namespace pvp
