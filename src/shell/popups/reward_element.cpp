/*
 * Fills a reward cell with a picture or a pooled view, pops it in and animates it afterwards. Init
 * can run many times on one cell, so it first clears what the last reward left behind: views, icon
 * and running tweens. The placement functions decide a view's scale and position from the kind it
 * reports.
 */
#include "shell/popups/reward_element.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/time.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/core/simple_pool.h"

namespace shell {

float BranchScaleInRewardCell(RewardSize size) { return size == RewardSize::Small ? 0.4f : 0.7f; }

// A view without a RewardCellView gets no scale and the origin. A bird skin with a half height of
// 1.5 is placed at y = -1.5.
RewardViewPlacement PlaceRewardView(const engine::Object& view, RewardSize size) {
  const RewardCellView* kind = view.GetComponent<RewardCellView>();
  if (!kind) return {};
  switch (kind->rewardViewKind()) {
    case RewardCellView::Kind::kBirdSkin:
      return {1.0f, {0, -kind->rewardViewHalfHeight(), 0}};
    case RewardCellView::Kind::kBranchSkin:
      return {BranchScaleInRewardCell(size), {0, 0, 0}};
  }
  return {};
}

void RewardElement::Init(const std::string& icon, int amount, const std::string& viewTemplate, bool animate) {
  smallRewardElement = false;
  rewardSize = RewardSize::Large;
  if (engine::Object* parent = animParent.get()) {
    // The child list is copied first, because despawning may take a view away from its parent
    // while the loop runs.
    const std::vector<engine::Object*> views = parent->children();
    for (engine::Object* view : views) SimplePool::Despawn(*view);
  }
  ui::Image* image = iconImg.get();
  if (image) image->object().SetActive(false);
  value = amount;

  if (!viewTemplate.empty()) {
    if (engine::Object* view = SimplePool::Spawn(viewTemplate)) {
      view->SetParent(animParent.get());
      const RewardViewPlacement place = PlaceRewardView(*view, rewardSize);
      if (place.scale) view->SetLocalScale(*place.scale);
      view->SetLocalPosition(place.position);
    }
  } else if (image && !icon.empty()) {
    image->sprite = icon;
    image->object().SetActive(true);
  }

  if (ui::Text* text = valueTxt.get()) text->text = amount == 0 ? "" : std::to_string(amount);

  engine::Object& self = object();
  // A pooled cell may be reused in the middle of its pop-in; the old tween would fight over the
  // scale with the new one.
  engine().tweens().KillTarget(&self);
  engine::Object* sparkle = rotateObj.get();
  if (animate) {
    if (sparkle) sparkle->SetActive(false);
    self.SetLocalScale(0.0f);
    engine::Tween::Scale(&self, 1.0f, 0.3f)
        .SetEase(engine::Ease::kInBack)
        .SetUnscaled()
        .OnComplete([ref = rotateObj] {
          if (engine::Object* o = ref.get()) o->SetActive(true);
        });
  } else {
    self.SetLocalScale(1.0f);
    if (sparkle) sparkle->SetActive(true);
  }
}

void RewardElement::OnFrame() {
  if (engine::Object* glow = aura.get()) {
    glow->SetLocalRotation(glow->localRotation() + kAuraDegreesPerSecond * time().deltaTime());
  }
}

void RewardElement::MakeX2() { StartRoutine(CountToDouble()); }

// The step is a tenth of the difference, rounded toward zero. From 25 to 50 it is 2, so the count
// reaches 49 and the thirteenth step, 51, is cut back to 50; from 7 to 14 it is 1. With a value of
// 0 the loop does not run.
engine::Routine RewardElement::CountToDouble() {
  int current = value;
  const int target = value * 2;
  const int difference = target - current;
  const int step = std::abs(difference) >= 10 ? difference / 10 : (difference >= 0 ? 1 : -1);
  while (current != target) {
    current += step;
    if ((step > 0 && current > target) || (step < 0 && current < target)) current = target;
    if (ui::Text* text = valueTxt.get()) {
      engine::Object* o = &text->object();
      // The pulse lasts 0.02 s, as long as the wait between steps, so the last one is stopped
      // before the next begins.
      engine().tweens().KillTarget(o);
      engine::Sequence::Make()
          .Append(engine::Tween::Scale(o, 1.1f, 0.01f))
          .Append(engine::Tween::Scale(o, 1.0f, 0.01f))
          .SetTarget(o);
      text->text = std::to_string(current);
    }
    co_await engine::Wait{0.02};
  }
}

// The base Init clears the small flag, so it has to run first; with the flag left false, the
// popup's pool would take this for a large cell.
void RewardIAPElement::Init(const std::string& icon, int amount, const std::string& viewTemplate, bool animate) {
  RewardElement::Init(icon, amount, viewTemplate, animate);
  smallRewardElement = true;
}

}  // namespace shell
