#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/scheduler.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
class Text;
}  // namespace ui

namespace shell {

// The full-screen waiting overlay shown while the game waits for the network,
// a download or a cloud save: a status text, an optional cancel button, a
// minimised view that leaves the screen usable, and a time-out on real time
// (it runs while the game's time scale is 0). While shown it locks the back
// key; a hide frees it (or not) as its caller says.
//
// Nested waits count: ShowQueue raises a counter, HideQueue lowers it, and
// while it is above 0 a plain HideWaiting leaves the overlay up.
//
// A time-out action belongs to the time-out it was given with: a wait that
// starts a new time-out drops the action of the one before, and a hide drops
// both, so an earlier caller's action never runs for a later wait.
//
// Not a box of the popup stack: it draws above every popup. One per scene,
// made by Setup and removed with the scene.
class WaitingBox : public engine::Component {
 public:
  static constexpr double kDefaultTimeout = 40;

  // ---- designer values ----
  engine::Ref<ui::Text> msgText;
  engine::Ref<ui::Button> cancelButton;
  // The full view and the minimised view.
  engine::ObjectRef main;
  engine::ObjectRef minimise;

  // Run by the cancel button when set.
  std::function<void()> onClickCancel;

  // The live overlay, or nullptr.
  static WaitingBox* instance();
  // The live overlay (made from "UI/Popups/WaitingBox" when there is none,
  // with its counter at 0), activated; nullptr when the template is missing.
  // Callers that only want to reach a shown overlay use instance(), which
  // does not show it.
  static WaitingBox* Setup();
  static WaitingBox* Setup(engine::Engine& engine);
  // Puts a stand-in in place of the overlay for the engine (tests of the
  // features that use it); Setup then hands it out as it is. nullptr: none.
  static void Install(engine::Engine& engine, WaitingBox* standIn);

  // Shows the overlay with `text`, the cancel button or not, minimised or
  // full, and locks the back key; with useTimeout it hides itself after 40 s.
  virtual void ShowWaiting(bool useTimeout = true, std::string text = "", bool showCancelButton = false,
                   bool minimised = false);
  // Shows the plain overlay and hides it after `seconds`.
  virtual void ShowWaitingFor(double seconds);
  // The same, minimised or not, running `action` when the time is up.
  virtual void ShowWaitingFor(double seconds, std::function<void()> action, bool minimised = false);
  // (Re)starts the time-out: after `seconds` of real time, while the overlay
  // is shown, logs "TimeOut", hides it and runs the wait's action.
  void TimeOut(double seconds);
  // Stops the time-out. Unless nested waits are open, sets the back-key lock
  // to `lockEscape` (false frees it) and hides the overlay.
  virtual void HideWaiting(bool lockEscape = false);
  // Closes every nested wait, then HideWaiting.
  virtual void ForceHideWaiting(bool lockEscape = false);
  // A nested wait: raises the counter and shows the plain overlay.
  virtual void ShowQueue();
  // Ends a nested wait; the last one hides the overlay and frees the back
  // key, unless a wait with a time-out has taken the overlay since.
  virtual void HideQueue();
  // The status text.
  virtual void UpdateTextStatus(std::string_view text);

  virtual void ToMinimise();
  virtual void ToMaximise();
  virtual void ShowCancelButton();
  virtual void HideCancelButton();
  void SetCancelButton(std::function<void()> action) { onClickCancel = std::move(action); }

  int showQueue() const { return showQueue_; }
  bool isMinimise() const { return isMinimise_; }
  bool timeoutRunning() const { return waitDispose_.active(); }

 protected:
  void OnRemoved() override;

 private:
  void ShowView();

  std::function<void()> action_;
  engine::TimerHandle waitDispose_;
  int showQueue_ = 0;
  bool isMinimise_ = false;
  // This overlay set the back-key lock and has not released it.
  bool holdsLock_ = false;
};

}  // namespace shell
