#pragma once

#include <string>

#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/obstacles/extral_play_controller.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class AudioSource;
}
namespace ui {
class Text;
}

namespace puzzle {

// The bomb on a bird: counts the player's moves down. A completed branch of
// its bird's colour defuses it; at 0 it explodes, every bird flies off and
// the level is lost.
class BoomExtral : public ExtralPlayBase {
 public:
  // Moves left at which the warning pulse starts.
  static constexpr float kWarnAt = 5;
  // Seconds from the explosion to the lose popup or the duel wave restart.
  static constexpr float kLoseDelay = 2;

  // ---- designer values ----
  engine::Ref<ui::Text> coolDownTxt;
  engine::ObjectRef coolDownObj;
  engine::Ref<anim::SkeletonAnimation> boomSke;
  std::string beepClip = "beep";
  std::string explosionClip = "explosion";
  engine::Ref<engine::AudioSource> audioBoomSource;
  engine::ObjectRef fxFuse;
  engine::ObjectRef fxExplosion;

  // ---- run time ----
  float timeCoolDown = 0;

  void Init(const ExtralPlayData& record, int index) override;
  void CheckExtralHandle(BirdBase* bird, StandingBase* stand, bool isFlyOut) override;
  void ReturnExtralHandle() override;
  void EndExtral(bool isDone) override;
  void PlayAnimAppear() override;
  void PlayAnimEnd() override;
  void ResetExtral() override;

  // One step of the countdown.
  void ActiveCoolDown();
  // The duel end after an explosion.
  void LoseBoomPvP();

  float startCoolDown() const { return data.extralValues.empty() ? 0 : data.extralValues[0]; }
  // The label's text for a count: whole values without decimals.
  static std::string CountText(float count);

 private:
  void ShowCount();
  void PlayBoom(const std::string& clip) const;
  void PulseBody(float scale, float seconds);
  void PulseBadge();
  engine::Routine WaitWarning();
  engine::Routine Appear();
  engine::Routine LoseAfterDelay();
  bool warning_ = false;
  // The show has brought the badge to its full size.
  bool badgeShown_ = false;
};

}  // namespace puzzle
