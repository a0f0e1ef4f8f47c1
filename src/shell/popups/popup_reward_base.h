#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"
#include "shell/popups/base_box.h"
#include "shell/popups/gift_reward_show.h"

namespace ui {
class Button;
class Canvas;
class Text;
}  // namespace ui

namespace shell {

class RewardElement;

// The shared reward popup: one cell per reward line, the reward sound, and a
// claim action that runs exactly once per show, whichever comes first: the
// claim button, or any other close (the back key, a background tap, a scene
// change). Granting is the caller's business (normally the reward table's
// Claim inside the claim action); the popup only shows the rewards.
//
// Its cells draw above its sparkles, which draw above the popup itself.
class PopupRewardBase : public BaseBox {
 public:
  // ---- designer values ----
  // Template paths of the large and the small cell.
  std::string rewardTemplate;
  std::string smallRewardTemplate;
  // Use the small cells (a subclass's set-up chooses).
  bool smallReward = false;
  // The cells' parent, with a grid layout.
  engine::ObjectRef contentPool;
  engine::Ref<ui::Button> claimBtn;
  // Canvases of the sparkles, drawn between the popup and its cells.
  std::vector<engine::Ref<ui::Canvas>> parslayer;
  // The cells' own canvas.
  engine::Ref<ui::Canvas> canvasRewardContent;
  engine::Ref<ui::Text> titleText;
  // The effect sound played at every show.
  std::string rewardClip;

  bool isX2Reward = false;

  // Above this many lines the grid packs tighter cells.
  static constexpr size_t kRoomyLines = 9;
  static constexpr engine::Vec2 kTightCellSize{240, 240};
  static constexpr engine::Vec2 kTightSpacing{20, 80};

  static PopupRewardBase* instance() { return BoxInstance<PopupRewardBase>::Get(); }
  // The base popup from "UI/Popups/PopupRewardBase", once per scene.
  static PopupRewardBase* Setup(bool isSmallReward = false, bool isSaveBox = false,
                                std::function<void()> actionOpenBoxSave = {});

  using BaseBox::Show;
  // Lays out the rewards and shows the popup; `claimAction` runs once.
  PopupRewardBase* Show(std::vector<GiftRewardShow> rewards, std::function<void()> claimAction, float unused = 0);

  // The claim button: when not claimed yet, ClaimSuccess and the click sound.
  void Claim();
  // Marks claimed, closes unless closing already, runs the claim action.
  void ClaimSuccess();
  // ClaimSuccess after 0.8 s of game time.
  void ClaimWithDelay();

  // A free pooled cell of the current size, or a new one under contentPool.
  RewardElement* GetRewardElement();
  void ClearPool();
  // The reward table's icon / animated view of a kind ("" none).
  static std::string GetIcon(economy::GiftType type);
  static std::string GetAnim(economy::GiftType type);

  bool isClickedClaim() const { return isClickedClaim_; }
  bool isClosing() const { return isClosing_; }
  const std::vector<GiftRewardShow>& rewards() const { return _reward; }
  // Every cell made so far.
  std::vector<RewardElement*> cells() const;

 protected:
  void OnAwake() override;
  void InitState(bool isSmallReward) { smallReward = isSmallReward; }

 private:
  void Init() {}
  // The close handler: a close that was not a claim claims.
  void OnClosed();
  engine::Routine ClaimAfter(float seconds);

  std::vector<engine::Ref<RewardElement>> _poolReward;
  std::vector<GiftRewardShow> _reward;
  std::function<void()> _actionClaim;
  bool isClickedClaim_ = false;
  bool isClosing_ = false;
  // The grid as the template made it.
  engine::Vec2 gridCellSize_;
  engine::Vec2 gridSpacing_;
  bool gridRecorded_ = false;
};

}  // namespace shell
