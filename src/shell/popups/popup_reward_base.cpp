/*
 * Fills the popup with one pooled cell per reward line and hands control back through the caller's
 * claim action. Setup finds or loads the box and picks the cell size; Show then wires the button,
 * lays out the cells and arms the close handler. The button and the close handler both end in
 * ClaimSuccess, and isClickedClaim_ and isClosing_ keep the two paths from calling each other in a
 * circle.
 */
#include "shell/popups/popup_reward_base.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "shell/popups/gift_catalog.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/reward_element.h"

namespace shell {

// Returns null when the box cannot be loaded, so callers must check. The cell size is set on each
// call, since the same box is reused; call this before Show, which picks its cells by that size.
PopupRewardBase* PopupRewardBase::Setup(bool isSmallReward, bool isSaveBox, std::function<void()> actionOpenBoxSave) {
  bool made = false;
  PopupRewardBase* box = BoxInstance<PopupRewardBase>::LoadOnce(PathTemplates::POPUP_REWARD_BASE, made);
  if (!box) return nullptr;
  if (made) box->Init();
  box->InitState(isSmallReward);
  // Like most boxes it takes the saved-box arguments and keeps them to itself.
  (void)isSaveBox;
  (void)actionOpenBoxSave;
  return box;
}

// Records the template's grid values so that Show can undo the tight packing: ten lines get tight
// cells, and a later show of nine gets these values back.
void PopupRewardBase::OnAwake() {
  if (engine::Object* content = contentPool.get()) {
    if (auto* grid = content->GetComponent<ui::GridLayoutGroup>()) {
      gridCellSize_ = grid->cellSize;
      gridSpacing_ = grid->spacing;
      gridRecorded_ = true;
    }
  }
}

PopupRewardBase* PopupRewardBase::Show(std::vector<GiftRewardShow> rewards, std::function<void()> claimAction,
                                       float /*unused*/) {
  ui::Button* claim = claimBtn.get();
  if (claim) {
    // The box is reused, so the old listeners go first; otherwise a second show would leave two
    // handlers on the button.
    claim->onClick.RemoveAllListeners();
    Keep(claim->onClick.AddListener([self = RefAs<PopupRewardBase>()] {
      if (PopupRewardBase* popup = self.get()) popup->Claim();
    }));
    claim->interactable = true;
  }
  // Shown already: activation will not scale it in again.
  if (object().activeSelf()) DoAppear();
  BaseBox::Show();

  _actionClaim = std::move(claimAction);
  ClearPool();
  // Stacking is relative to the popup's own order: at order 10 the sparkles get 11 and the cells
  // 12.
  const int popupOrder = popupCanvas ? popupCanvas->sortingOrder : 0;
  if (ui::Canvas* cells = canvasRewardContent.get()) {
    cells->overrideSorting = true;
    cells->sortingLayerName = "Popup";
    cells->sortingOrder = popupOrder + 2;
  }
  if (engine::Object* content = contentPool.get()) {
    if (auto* grid = content->GetComponent<ui::GridLayoutGroup>()) {
      if (rewards.size() > kRoomyLines) {
        grid->cellSize = kTightCellSize;
        grid->spacing = kTightSpacing;
      } else if (gridRecorded_) {
        grid->cellSize = gridCellSize_;
        grid->spacing = gridSpacing_;
      }
    }
  }

  const GiftCatalog* catalog = GiftCatalog::Of(engine());
  for (const GiftRewardShow& line : rewards) {
    RewardElement* cell = GetRewardElement();
    // A cell that cannot be made ends the layout early, but the full list is still stored below
    // and the popup can still be claimed.
    if (!cell) break;
    const std::string icon = line.icon.empty() ? GetIcon(line.type) : line.icon;
    const std::string view = line.rewardAnim.empty() ? GetAnim(line.type) : line.rewardAnim;
    cell->Init(icon, line.amount(), view, true);
    if (ui::Image* image = cell->iconImg.get()) {
      // Set for each line, because a pooled cell's icon keeps the scale of its last reward.
      // Without a catalog the icon gets 1.5.
      const bool character = catalog && catalog->IsCharacterKind(line.type);
      image->object().SetLocalScale(character ? 4.0f : 1.5f);
    }
  }

  _reward = std::move(rewards);
  isClickedClaim_ = false;
  isClosing_ = false;
  OnCloseBox = [self = RefAs<PopupRewardBase>()] {
    if (PopupRewardBase* popup = self.get()) popup->OnClosed();
  };
  if (claim) {
    claim->object().SetActive(true);
    claim->object().SetLocalScale(1.0f);
  }
  isX2Reward = false;
  for (const auto& sparkles : parslayer) {
    if (ui::Canvas* canvas = sparkles.get()) {
      canvas->overrideSorting = true;
      canvas->sortingLayerName = "Popup";
      canvas->sortingOrder = popupOrder + 1;
    }
  }
  PlayEffectSound(rewardClip);
  return this;
}

void PopupRewardBase::Claim() {
  if (isClickedClaim_) return;
  ClaimSuccess();
  PlayClickSound();
}

// Marks the claim before calling Close, so that the close handler finds it done and does not claim
// again. From the button the path is Claim, ClaimSuccess, Close, action; from any other close it
// is OnClosed, Claim, ClaimSuccess, action, with no second Close.
void PopupRewardBase::ClaimSuccess() {
  isClickedClaim_ = true;
  if (!isClosing_) Close();
  // Taken out before it runs: it may show this popup again with a new action.
  if (auto action = std::move(_actionClaim)) {
    // A moved-from std::function has an unspecified value, so it is emptied by hand, and before
    // the call, because the action may store a new one through Show.
    _actionClaim = nullptr;
    action();
  }
  if (ui::Button* claim = claimBtn.get()) claim->interactable = false;
}

// The closing flag must be set before Claim, or ClaimSuccess would call Close again from inside
// the close.
void PopupRewardBase::OnClosed() {
  isClosing_ = true;
  if (!isClickedClaim_) Claim();
}

void PopupRewardBase::ClaimWithDelay() { StartRoutine(ClaimAfter(0.8f)); }

engine::Routine PopupRewardBase::ClaimAfter(float seconds) {
  co_await engine::Wait{seconds};
  ClaimSuccess();
}

// An inactive cell counts as free, but it must also match the current size, since both sizes share
// one pool; the flag compared is written by the cell's Init. An object without the component is
// destroyed and the result is null.
RewardElement* PopupRewardBase::GetRewardElement() {
  for (const auto& entry : _poolReward) {
    RewardElement* cell = entry.get();
    if (cell && !cell->object().activeSelf() && cell->smallRewardElement == smallReward) {
      cell->object().SetActive(true);
      return cell;
    }
  }
  const std::string& path = smallReward ? smallRewardTemplate : rewardTemplate;
  engine::Object* made = engine().resources().Instantiate(path, contentPool.get());
  auto* cell = made ? made->GetComponent<RewardElement>() : nullptr;
  if (!cell) {
    if (made) made->Destroy();
    return nullptr;
  }
  made->SetActive(true);
  _poolReward.push_back(cell->RefAs<RewardElement>());
  return cell;
}

void PopupRewardBase::ClearPool() {
  for (const auto& entry : _poolReward) {
    if (RewardElement* cell = entry.get()) cell->object().SetActive(false);
  }
}

std::vector<RewardElement*> PopupRewardBase::cells() const {
  std::vector<RewardElement*> out;
  for (const auto& entry : _poolReward) {
    if (RewardElement* cell = entry.get()) out.push_back(cell);
  }
  return out;
}

std::string PopupRewardBase::GetIcon(economy::GiftType type) {
  const GiftCatalog* catalog = engine::Engine::HasCurrent() ? GiftCatalog::Of(engine::Engine::Current()) : nullptr;
  return catalog ? catalog->IconOf(type).value_or("") : "";
}

std::string PopupRewardBase::GetAnim(economy::GiftType type) {
  const GiftCatalog* catalog = engine::Engine::HasCurrent() ? GiftCatalog::Of(engine::Engine::Current()) : nullptr;
  return catalog ? catalog->AnimOf(type) : "";
}

}  // namespace shell
