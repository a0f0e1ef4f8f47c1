#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/tween.h"

namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace ui

namespace economy {

struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;

// What the accumulated skin reward needs of the popup it runs beside (the
// win popup, which is built on top of the economy and so cannot be named
// here).
class AccumRewardHost {
 public:
  virtual ~AccumRewardHost() = default;
  // The plain win icon, and the panel of the accumulation bar.
  virtual engine::Object* WinIcon() = 0;
  virtual engine::Object* AccumulationPanel() = 0;
  // Keeps the next-level button hidden until the matching release; other
  // parts of the popup may hold it at the same time.
  virtual void HoldNextLevelButton() = 0;
  virtual void ReleaseNextLevelButton() = 0;
  // Hides the popup's main panel, before a popup of this part opens over it.
  virtual void DisableContent() = 0;
};

// The accumulated skin reward on the win popup: a bar that fills from the
// previous checkpoint to the next as levels are won, with a preview of the
// checkpoint's skins (their colours rising over their silhouettes). Winning
// the checkpoint level opens the congratulation popup, where each skin is
// claimed with a rewarded video. Past the last checkpoint the bar is not
// shown; every N-th level (remote "accumulation_reward_end_level_random")
// opens the congratulation popup with random skins for one ad instead, at
// most "max_turn_accumulation_reward_end_level_random" times in all.
//
// Everything is worked out anew from the profile at every win; only the
// count of random popups and the trial picks are kept.
class AccumRewardController : public engine::Component {
 public:
  static constexpr float kGiftWiggleDegrees = 10;
  static constexpr float kGiftWiggleStep = 0.15f;
  static constexpr float kGiftWiggleWait = 0.5f;

  // ---- designer values ----
  std::string accumClip;
  std::string congratulationClip;
  engine::ObjectRef confettiFx;
  // The bar panel (its height is the bar's full height) and the colour layer
  // inside, whose top edge follows the percentage.
  engine::ObjectRef parentProgress;
  engine::Ref<ui::RectTransform> progressUI;
  engine::Ref<ui::Text> progressTxt;
  // Seconds of the bar's animation, and before the popup at 100 %.
  float timeChangeProgress = 2;
  engine::Ref<ui::Image> progressBar;
  engine::Ref<ui::Image> shadowBackground;
  engine::Ref<ui::Image> shadowBranch;
  engine::ObjectRef parentShadowBird;
  engine::Ref<ui::Image> background;
  engine::Ref<ui::Image> branch;
  engine::ObjectRef parentBird;
  engine::ObjectRef giftIcon;

  // ---- run time ----
  engine::Tween tween1;
  engine::Tween tween2;
  int tempPercent = 0;
  int tempPro = 0;
  const BirdSkinData* birdData = nullptr;
  const BranchSkinData* branchData = nullptr;
  const ThemeSkinData* themeData = nullptr;

  // The whole behaviour of the bar for the level just won: once per won
  // level, when the win popup is wired and before it shows.
  void Init(AccumRewardHost& controller);
  void ShowCongratulationBox();
  void UpdateProgressRewardUI();
  void DOProgressNumber(int target);
  void DOProgressPanel(int target);
  void ShowBird();
  void ShowBranch();
  void ShowTheme();
  void RotateGift();

  // Whether the random popup may open again after `shown` openings with the
  // limit `max` (the limit counts openings: 10 opens it ten times).
  static bool RandomPopupLeft(int shown, int max);
  // Whether (currentLevelPlay - 1) is a multiple of the interval.
  static bool RandomPopupLevel(int currentLevelPlay, int interval);

 private:
  // The popup the bar sits on (found again at each use: the popup owns the
  // bar, so it lives as long as the bar does), or nullptr.
  AccumRewardHost* Host() const;
  // The bar's full height.
  float BarHeight() const;
  void WritePercent(int percent);
  engine::TimerHandle congratulation_;
};

}  // namespace economy
