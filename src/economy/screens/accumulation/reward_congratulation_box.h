#pragma once

#include <array>
#include <functional>
#include <string>

#include "economy/rewards/gift_type.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "shell/popups/base_box.h"

namespace anim {
class SkeletonAnimation;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace economy {

struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;
class AccumRewardCasePanel;
class RewardCongratulationBox;

// One skin of the congratulation popup with its own claim: one rewarded
// video grants it (and only once, however often the button is tapped while
// the video plays).
class AccumRewardItem : public engine::Component {
 public:
  static constexpr float kAuraSpeed = 30;
  static constexpr float kSlideSeconds = 0.5f;

  // ---- designer values ----
  engine::Ref<ui::Button> claimButton;
  engine::Ref<ui::Image> aura;
  engine::ObjectRef claimedIcon;
  engine::ObjectRef animParent;
  engine::Ref<ui::Image> branchIcon;
  engine::Ref<ui::Image> themeIcon;
  engine::Ref<ui::Text> nameTxt;
  engine::ObjectRef confetti;

  // ---- run time ----
  GiftType giftType = GiftType::None;
  engine::Ref<AccumRewardCasePanel> controller;
  // The skin was granted in this showing.
  bool claimed = false;

  void Init(AccumRewardCasePanel& panel);
  void SetBranchIcon(const std::string& icon);
  void SetThemeIcon(const std::string& icon);
  void SetGiftType(GiftType type) { giftType = type; }
  void ClaimReward();
  void NextLevel();

 protected:
  void OnShown() override;
  void OnFrame() override;

 private:
  void OnRewarded();
  bool waitingForVideo_ = false;
  // The cell's laid-out place, which it slides into when shown.
  engine::Vec3 laidOut_;
  bool hasLayout_ = false;
};

// One of the popup's four layouts: three places (bird, branch, theme), any of
// which may hold no cell.
class AccumRewardCasePanel : public engine::Component {
 public:
  std::array<engine::Ref<AccumRewardItem>, 3> rewards;
  engine::Ref<RewardCongratulationBox> controller;
  int nunRewardShow = 0;
  int numRewardDone = 0;

  void Init(RewardCongratulationBox& box);
  void InitState(const BirdSkinData* bird, const BranchSkinData* branch, const ThemeSkinData* theme);
  void SetActive(bool isActive) { object().SetActive(isActive); }
  bool IsGetLastReward();
};

// The popup the accumulated reward opens over the win popup: the skins of
// the checkpoint (or random ones past the last checkpoint), each claimed
// with a rewarded video. Claiming every one of them, the next button, or
// the back key lead on to the next level (after an interstitial when one is
// due).
class RewardCongratulationBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kShowNextButtonKey = "accumulation_reward_time_show_next_button";
  static constexpr float kShowNextButtonDefault = 1.5f;
  static constexpr double kNextLevelDelay = 1;

  // ---- designer values ----
  engine::Ref<AccumRewardCasePanel> fullReward;
  engine::Ref<AccumRewardCasePanel> birdAnotherReward;
  engine::Ref<AccumRewardCasePanel> branchThemeReward;
  engine::Ref<AccumRewardCasePanel> onlyOneReward;
  engine::Ref<anim::SkeletonAnimation> skeletonGraphic;
  engine::Ref<ui::Button> nextLevelBtn;
  engine::Ref<ui::Text> titleTxt;
  std::string collectRewardClip;
  std::string nextShowLevelClip;

  // ---- run time ----
  const BirdSkinData* birdData = nullptr;
  const BranchSkinData* branchData = nullptr;
  const ThemeSkinData* themeData = nullptr;

  static RewardCongratulationBox* instance();
  // The scene's popup, made on first use (then Init); then InitState with
  // the rows. Not shown: the caller shows it.
  static RewardCongratulationBox* Setup(const BirdSkinData* bird, const BranchSkinData* branch,
                                        const ThemeSkinData* theme, bool isSaveBox = false,
                                        std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState(const BirdSkinData* bird, const BranchSkinData* branch, const ThemeSkinData* theme);
  // The next button and the back key: on to the next level.
  void Close() override;
  // The panel the rows fill, or nullptr when there is none.
  AccumRewardCasePanel* ShownPanel() const;

 private:
  bool leaving_ = false;
};

}  // namespace economy
