#pragma once

#include <string>

#include "platform/anim/animation_state.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "puzzle/model/level_config.h"
#include "shell/popups/reward_cell_view.h"

namespace anim {
class SkeletonAnimation;
}

namespace puzzle {

// The animated view of a branch skin, on the board (under a branch's icon),
// in the shop and in reward cells. Still views have no skeletal animation
// and only show their picture.
class BranchBase : public engine::Component, public shell::RewardCellView {
 public:
  Kind rewardViewKind() const override { return Kind::kBranchSkin; }

  // ---- designer values ----
  // False: a shake of the branch plays the landing animation instead of the
  // branch's own shake.
  bool isShakeGrounding = true;
  engine::ObjectRef body;  // carries perched birds
  engine::ObjectRef icon;  // the still picture
  engine::Ref<anim::SkeletonAnimation> branchAnim;
  engine::Vec3 scaleInShop{1, 1, 1};
  engine::Vec3 scaleInReward{1, 1, 1};
  TypeStand standType = TypeStand::Slot_4;
  // The landing animations of Slot_4, Slot_5 and Slot_6, and the loop that
  // follows each.
  std::string animGrounded_1, animGrounded_2, animGrounded_3;
  std::string animGrounded_1_1, animGrounded_2_1, animGrounded_3_1;

  // ---- run time ----
  anim::TrackEntryPtr entryAnim;

  virtual void InitPlay();
  virtual void PlayAnimationGrounded();
  virtual void PlayAnimationIdle() {}
  virtual void SetBirdToBranchBody(engine::Object* /*bird*/) {}

  void Init() {}
  // Into a shop cell: under `parent` at local 0 with the shop scale.
  void SetScaleInShop(engine::Object* parent);
  void SetScaleInReward();
  // A locked shop item.
  void TurnGray();
  // Freezes the running animation.
  void StopAnim();
  // Every child of the body moves under `holder` (before the view goes, so
  // perched birds survive a skin change).
  void SetParentBird(engine::Object* holder);
};

class CyberpunkBranch : public BranchBase {
 public:
  void PlayAnimationGrounded() override { BranchBase::PlayAnimationGrounded(); }
};

// A floating branch: its birds sit on the body, which could bob.
class DrStrangeBranch : public BranchBase {
 public:
  // Units the body bobs down and seconds each way.
  static constexpr float kBobDepth = 15;
  static constexpr float kBobSeconds = 2;

  void InitPlay() override;
  void PlayAnimationGrounded() override {}
  void PlayAnimationIdle() override {}
  void SetBirdToBranchBody(engine::Object* bird) override;
  void MoveIdle();

  engine::Vec3 restPosition;
};

class StarkTowerBranch : public BranchBase {};
class AquaBranch : public BranchBase {};
class AsgardBranch : public BranchBase {};
class BatmanBranch : public BranchBase {};
class ElfBranch : public BranchBase {};
class SantaBranch : public BranchBase {};

// A component of theme backdrops.
class ThemeBase : public engine::Component {};

}  // namespace puzzle
