#include "shell/popups/waiting_box.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/box_controller.h"
#include "shell/popups/path_templates.h"

namespace shell {

using engine::Log;

namespace {

using Slot = engine::InstanceSlot<WaitingBox>;

// Treats an overlay that is removed, or whose object is being destroyed, as absent, so Setup
// builds a new one instead of reviving one on its way out.
WaitingBox* LiveOrNull(WaitingBox* box) {
  return box && !box->removed() && !box->object().destroying() ? box : nullptr;
}

}  // namespace

WaitingBox* WaitingBox::instance() { return LiveOrNull(Slot::Current()); }

WaitingBox* WaitingBox::Setup() { return engine::Engine::HasCurrent() ? Setup(engine::Engine::Current()) : nullptr; }

namespace {

// Holds a plain pointer and does not own the box: whoever installs one must clear it with
// Install(engine, nullptr) before that box dies.
struct StandIn {
  explicit StandIn(engine::Engine&) {}
  WaitingBox* box = nullptr;
};

}  // namespace

void WaitingBox::Install(engine::Engine& engine, WaitingBox* standIn) { engine.Extension<StandIn>().box = standIn; }

WaitingBox* WaitingBox::Setup(engine::Engine& engine) {
  if (const StandIn* installed = engine.FindExtension<StandIn>(); installed && installed->box) return installed->box;
  if (WaitingBox* live = LiveOrNull(Slot::Of(engine).get())) {
    live->object().SetActive(true);
    return live;
  }
  engine::Object* top = engine.resources().Instantiate(PathTemplates::WAITING_BOX);
  if (!top) return nullptr;
  auto* box = top->GetComponent<WaitingBox>();
  if (!box) {
    Log::Error("The waiting overlay's template has no WaitingBox");
    // The copy is already made at this point; without this each failed Setup would leave another
    // one behind.
    top->Destroy();
    return nullptr;
  }
  Slot::Of(engine) = box->RefAs<WaitingBox>();
  if (ui::Button* cancel = box->cancelButton.get()) {
    box->Keep(cancel->onClick.AddPersistentListener([self = box->RefAs<WaitingBox>()] {
      WaitingBox* overlay = self.get();
      if (overlay && overlay->onClickCancel) {
        // Runs a copy, because the action may call SetCancelButton or remove the overlay, which
        // would destroy the stored function in the middle of its own call.
        auto action = overlay->onClickCancel;
        action();
      }
    }));
  }
  box->showQueue_ = 0;
  top->SetActive(true);
  return box;
}

// With useTimeout false a time-out already running keeps its timer and its action. For example,
// ShowQueue during ShowWaitingFor(10) still lets the action run at 10 s, but the overlay stays up
// until HideQueue brings the counter to 0.
void WaitingBox::ShowWaiting(bool useTimeout, std::string text, bool showCancelButton, bool minimised) {
  if (ui::Text* label = msgText.get()) {
    engine().tweens().KillTarget(&label->object());
    label->text = std::move(text);
  }
  // Set before ShowView, which picks the view from it.
  isMinimise_ = minimised;
  BoxController::Instance().isLockEscape = true;
  holdsLock_ = true;
  object().SetActive(true);
  ShowView();
  if (showCancelButton) {
    ShowCancelButton();
  } else {
    HideCancelButton();
  }
  if (useTimeout) {
    // A new time-out: the action of the one it replaces is not this wait's.
    action_ = nullptr;
    TimeOut(kDefaultTimeout);
  }
}

void WaitingBox::ShowWaitingFor(double seconds) { ShowWaitingFor(seconds, nullptr, false); }

void WaitingBox::ShowWaitingFor(double seconds, std::function<void()> action, bool minimised) {
  // Has to come first: it clears action_ and starts the 40 s default. The action is stored after
  // that, and TimeOut then swaps the timer, so with 5 seconds only the 5 s one is left to fire.
  ShowWaiting(true, "", false, minimised);
  action_ = std::move(action);
  TimeOut(seconds);
}

void WaitingBox::TimeOut(double seconds) {
  // One timer at a time. action_ is left alone, so calling TimeOut again extends the same wait.
  waitDispose_.Cancel();
  waitDispose_ = engine().scheduler().After(
      seconds,
      [self = RefAs<WaitingBox>()] {
        WaitingBox* box = self.get();
        if (!box || !box->object().activeInHierarchy()) return;
        Log::Info("TimeOut");
        // Taken out before HideWaiting, which clears action_, and run after it, so an action that
        // shows the overlay again is not undone by this hide.
        auto action = std::move(box->action_);
        box->HideWaiting(false);
        if (action) action();
      },
      engine::TimeKind::kReal, object().ref());
}

void WaitingBox::HideWaiting(bool lockEscape) {
  waitDispose_.Cancel();
  action_ = nullptr;
  // With nested waits open the timer and action are already dropped, but the lock and the view
  // stay and lockEscape has no effect.
  if (showQueue_ != 0) return;
  BoxController::Instance().isLockEscape = lockEscape;
  // Cleared even when lockEscape is true: the lock then belongs to the caller, and OnRemoved will
  // not free it.
  holdsLock_ = false;
  if (object().activeSelf()) object().SetActive(false);
}

void WaitingBox::ForceHideWaiting(bool lockEscape) {
  // Zeroed first, or HideWaiting would return before it sets the lock.
  showQueue_ = 0;
  object().SetActive(false);
  HideWaiting(lockEscape);
}

void WaitingBox::ShowQueue() {
  ++showQueue_;
  Log::Info(Log::Line("Show Queue(+): ", showQueue_), Log::Tint::kCyan);
  ShowWaiting(false, "", false, false);
}

void WaitingBox::HideQueue() {
  if (showQueue_ == 0) {
    // Unmatched: lowering further would keep every later wait from hiding.
    Log::Warning("Show Queue(-) with no queued wait");
    return;
  }
  --showQueue_;
  Log::Info(Log::Line("Show Queue(-): ", showQueue_), Log::Tint::kCyan);
  // A wait with a time-out of its own took the overlay meanwhile: it stays
  // up for that wait, whose hide or time-out ends it.
  if (showQueue_ == 0 && !timeoutRunning()) HideWaiting(false);
}

void WaitingBox::UpdateTextStatus(std::string_view text) {
  if (ui::Text* label = msgText.get()) label->text = std::string(text);
}

void WaitingBox::ToMinimise() {
  isMinimise_ = true;
  ShowView();
}

void WaitingBox::ToMaximise() {
  isMinimise_ = false;
  ShowView();
}

void WaitingBox::ShowView() {
  if (engine::Object* full = main.get()) full->SetActive(!isMinimise_);
  if (engine::Object* small = minimise.get()) small->SetActive(isMinimise_);
  // The status text and the cancel button sit in the view that shows.
  if (ui::Text* label = msgText.get()) {
    if (isMinimise_) {
      ui::RectOf(label->object()).Place({0.5f, 0}, {440, 100}, {40, 250});
    } else {
      ui::RectOf(label->object()).Place({0.5f, 0.5f}, {900, 120}, {0, -110});
    }
  }
  if (ui::Button* cancel = cancelButton.get()) {
    if (isMinimise_) {
      ui::RectOf(cancel->object()).Place({0.5f, 0}, {96, 96}, {300, 250});
    } else {
      ui::RectOf(cancel->object()).Place({0.5f, 0.5f}, {120, 120}, {0, -280});
    }
  }
}

void WaitingBox::ShowCancelButton() {
  ui::Button* cancel = cancelButton.get();
  if (!cancel) return;
  engine::Object& o = cancel->object();
  cancel->interactable = true;
  o.SetActive(true);
  // Ends an earlier pop-in before the scale restarts at 0, so two tweens do not drive it at once.
  // The new one is unscaled and so plays while the game's time scale is 0.
  engine().tweens().KillTarget(&o);
  o.SetLocalScale(0.0f);
  engine::Tween::Scale(&o, 1.0f, 0.25f).SetUnscaled();
}

void WaitingBox::HideCancelButton() {
  ui::Button* cancel = cancelButton.get();
  if (!cancel) return;
  engine::Object& o = cancel->object();
  cancel->interactable = false;
  // A pop-in still running would otherwise scale the hidden button back up.
  engine().tweens().KillTarget(&o);
  o.SetLocalScale(0.0f);
  o.SetActive(false);
}

void WaitingBox::OnRemoved() {
  waitDispose_.Cancel();
  // Removed with its scene while shown: the lock it set is nobody's now.
  if (holdsLock_) {
    // Asks for the live controller only, since it may already be gone when the scene is torn down.
    if (BoxController* controller = BoxController::Live()) controller->isLockEscape = false;
    holdsLock_ = false;
  }
  Slot::Release(engine(), this);
}

}  // namespace shell
