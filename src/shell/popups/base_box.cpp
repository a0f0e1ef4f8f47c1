/*
 * Carries a box from creation through show and hide to removal. Activating the object leads to
 * OnShown, which stacks the box, names it and scales it in. Closing takes it off the stack first
 * and then deactivates the object, and the hide runs the one-shot callback. Leaving the stack goes
 * through BoxController::Live, so it is skipped when there is no controller.
 */
#include "shell/popups/base_box.h"

#include <typeinfo>

#include "platform/engine/core/object.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "shell/popups/box_controller.h"
#include "shell/core/singleton_component.h"

namespace shell {

void BaseBox::OnCreated() {
  if (auto* canvas = GetComponent<ui::Canvas>()) {
    popupCanvas = canvas->RefAs<ui::Canvas>();
    if (isPopup) {
      canvas->renderMode = ui::RenderMode::kScreenSpaceCamera;
      canvas->sortingLayerName = "Popup";
    }
  }
  // A designer animation on the panel replaces the scale-in, and like every
  // popup animation it ignores the time scale.
  if (engine::Object* panel = mainPanel.get()) {
    if (auto* animation = panel->GetComponent<engine::TweenAnimation>()) {
      animation->SetIgnoreTimeScale(true);
      isAnim = false;
    }
  }
  if (isCloseBackground) {
    if (ui::Button* background = backgroundButton.get()) {
      // The listener holds a handle, not a bare pointer, so a click after the box is gone finds
      // nothing to close.
      Keep(background->onClick.AddPersistentListener([self = RefAs<BaseBox>()] {
        if (BaseBox* box = self.get()) box->Close();
      }));
    }
  }
  OnAwake();
}

void BaseBox::OnShown() {
  if (!isNotStack) {
    if (!isPopup) {
      if (ui::CanvasGroup* group = canvasGroupPanel.get()) group->blocksRaycasts = false;
    }
    BoxController::Instance().AddNewBackObj(*this);
  }
  SetIDPopup();
  DoAppear();
  OnStart();
}

void BaseBox::OnHidden() {
  if (OnCloseBox) {
    // Moved out before the call, so a callback that sets a new OnCloseBox keeps it for the next
    // hide.
    auto action = std::move(OnCloseBox);
    OnCloseBox = nullptr;
    action();
  }
}

void BaseBox::OnRemoved() {
  // A box destroyed while stacked must not be closed by a later back press.
  if (BoxController* controller = BoxController::Live()) controller->Remove(*this);
}

// typeid on the object gives its most derived class, so a subclass gets its own id without
// overriding this.
void BaseBox::SetIDPopup() { iDPopup_ = ShortTypeName(typeid(*this)); }

void BaseBox::InitBoxSave(bool saveBox, std::function<void()> reopen) {
  isBoxSave = saveBox;
  actionOpenSaveBox = std::move(reopen);
}

void BaseBox::SetupBase(bool isSaveBox, std::function<void()> reopen) { InitBoxSave(isSaveBox, std::move(reopen)); }

void BaseBox::DoAppear() {
  engine::Object* panel = mainPanel.get();
  if (!isAnim || !panel) return;
  // A close animation may still be running on the panel.
  engine().tweens().KillTarget(panel);
  panel->SetLocalScale(0.0f);
  engine::Tween::Scale(panel, 1.0f, 0.5f).SetEase(engine::Ease::kOutBack).SetUnscaled();
}

void BaseBox::Show() { object().SetActive(true); }

void BaseBox::SaveBox() {
  // The id is empty until the first show sets it, so a box has to be shown before it is saved
  // under its own name.
  if (isBoxSave) BoxController::Instance().AddBoxSave(iDPopup_, actionOpenSaveBox);
}

void BaseBox::RemoveSaveBox() {
  if (BoxController* controller = BoxController::Live()) controller->RemoveBoxSave(iDPopup_);
}

void BaseBox::Close() { CloseInBase(); }

// Skips only the virtual Close. DoClose still dispatches, so an override of DoClose that called
// this would recurse without end.
void BaseBox::CloseInBase() {
  if (!isNotStack) {
    if (BoxController* controller = BoxController::Live()) controller->Remove(*this);
  }
  DoClose();
}

void BaseBox::CloseToPoint(engine::Object* target) {
  if (!isNotStack) {
    if (BoxController* controller = BoxController::Live()) controller->Remove(*this);
  }
  DoCloseToPoint(target);
}

void BaseBox::DoClose() {
  object().SetActive(false);
  if (!isPopup) {
    if (ui::CanvasGroup* group = canvasGroupPanel.get()) group->blocksRaycasts = true;
  }
}

// The qualified call hides the box at once, passing over a subclass's animated DoClose.
void BaseBox::DoCloseToPoint(engine::Object* /*target*/) { BaseBox::DoClose(); }

void BaseBox::DestroyBox() {
  // Cleared first, so the hide that comes with the removal does not run it again.
  if (OnCloseBox) {
    auto action = std::move(OnCloseBox);
    OnCloseBox = nullptr;
    action();
  }
  object().Destroy();
}

}  // namespace shell
