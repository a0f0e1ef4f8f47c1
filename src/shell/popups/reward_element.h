#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "shell/popups/reward_cell_view.h"

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace shell {

// One cell of the reward popup: an icon or an animated view, the amount under
// it, a glow that turns behind it and a sparkle shown once it has popped in.
class RewardElement : public engine::Component {
 public:
  // The small cells (RewardIAPElement) say so after Init.
  bool smallRewardElement = false;
  RewardSize rewardSize = RewardSize::None;

  // ---- designer values ----
  engine::ObjectRef animParent;
  engine::Ref<ui::Image> iconImg;
  engine::Ref<ui::Text> valueTxt;
  engine::ObjectRef rotateObj;
  engine::ObjectRef aura;

  int value = 0;

  // Shows `icon` (a sprite; "" none) or, when given, a pooled copy of the
  // view template placed by PlaceRewardView, with `amount` under it (nothing
  // for 0); with `animate` the cell pops in (0 to 1 in 0.3 s, in-back,
  // unscaled time).
  virtual void Init(const std::string& icon, int amount, const std::string& viewTemplate, bool animate);
  // Counts the shown number up to twice `value` in ten steps (single steps
  // below a difference of 10), pulsing the text; `value` stays.
  void MakeX2();

  static constexpr float kAuraDegreesPerSecond = 30;

 protected:
  void OnFrame() override;

 private:
  engine::Routine CountToDouble();
};

// The small cell of the purchase reward popup.
class RewardIAPElement : public RewardElement {
 public:
  void Init(const std::string& icon, int amount, const std::string& viewTemplate, bool animate) override;
};

}  // namespace shell
