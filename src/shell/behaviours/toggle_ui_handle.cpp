/*
 * Drives a two-state switch: Init stores the callbacks and the starting state, a click flips it,
 * and ShowState brings the sprites and knob in line with isOn.
 */
#include "shell/behaviours/toggle_ui_handle.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace shell {

void ToggleUIHandle::Init(std::function<void()> onAction, std::function<void()> offAction, bool on) {
  actionOn = std::move(onAction);
  actionOff = std::move(offAction);
  isOn = on;
  // Init may be called again to change callbacks or state. A second listener would flip twice per
  // click and cancel itself out, and bound_ stays false while there is no button, so a later call
  // can still bind.
  if (!bound_) {
    if (ui::Button* button = clickBtn.get()) {
      Keep(button->onClick.AddPersistentListener([self = RefAs<ToggleUIHandle>()] {
        if (ToggleUIHandle* toggle = self.get()) toggle->Flip();
      }));
      bound_ = true;
    }
  }
  ShowState(false);
}

void ToggleUIHandle::Flip() {
  isOn = !isOn;
  ShowState(true);
  // Called after the state and visuals change, so a callback that reads isOn sees the new value;
  // an empty callback is skipped.
  const auto& action = isOn ? actionOn : actionOff;
  if (action) action();
}

void ToggleUIHandle::ShowState(bool animate) {
  if (ui::Image* frame = farmeBG.get()) frame->sprite = isOn ? onFarmeSpr : offFarmeSpr;
  ui::Image* knob = choiceImg.get();
  if (!knob) return;
  knob->sprite = isOn ? onChoiceSpr : offChoiceSpr;
  engine::Object* place = (isOn ? onPosTrans : offPosTrans).get();
  if (!place) return;
  engine::Object& k = knob->object();
  // Stops a slide still under way, which would otherwise pull the knob towards the old side.
  engine().tweens().KillTarget(&k);
  // In the knob's parent's space, so a press scale on the switch does not shift the end.
  const engine::Vec3 to = k.parent() ? k.parent()->InverseTransformPoint(place->position()) : place->position();
  if (animate) {
    engine::Tween::LocalMove(&k, to, kSlideSeconds);
  } else {
    k.SetLocalPosition(to);
  }
}

}  // namespace shell
