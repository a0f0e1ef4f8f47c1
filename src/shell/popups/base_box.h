#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"

namespace ui {
class Button;
class Canvas;
class CanvasGroup;
}  // namespace ui

namespace shell {

// Base of every popup and full-screen panel. A box is shown by activating its
// object; while shown it sits on the popup stack of BoxController, which
// gives each popup its draw order and lets the back key close the top one.
//
// Hooks, in order: OnAwake once when the box is created (after the template's
// designer values are in place); at every show the stack push, then
// SetIDPopup, DoAppear (the scale-in) and OnStart; at every hide the one-shot
// OnCloseBox. Subclasses override Close/DoClose to animate, and call
// CloseInBase for the plain behaviour.
class BaseBox : public engine::Component {
 public:
  // ---- designer values (the template sets them) ----
  // Scaled in on show.
  engine::ObjectRef mainPanel;
  // A panel inside a shared canvas: the box is brought to the front of its
  // siblings at every re-sort of the stack.
  engine::ObjectRef contentPanel;
  // Never enters the popup stack.
  bool isNotStack = false;
  // Has its own canvas on the "Popup" sorting layer.
  bool isPopup = false;
  // Scale-in on show.
  bool isAnim = true;
  // A non-popup box stops this group blocking taps while it is shown.
  engine::Ref<ui::CanvasGroup> canvasGroupPanel;
  // May be saved for re-opening (BoxController's saved boxes).
  bool isBoxSave = false;
  // A click on backgroundButton closes the box.
  bool isCloseBackground = false;
  engine::Ref<ui::Button> backgroundButton;

  // ---- run time ----
  // The box's own canvas, taken when the box is created.
  engine::Ref<ui::Canvas> popupCanvas;
  // Runs once when the box is next hidden, then is cleared.
  std::function<void()> OnCloseBox;
  // Re-opens the box when it is saved.
  std::function<void()> actionOpenSaveBox;

  // The box's id: its class name, set at every show.
  virtual void SetIDPopup();
  const std::string& GetIDPopup() const { return iDPopup_; }
  void InitBoxSave(bool isBoxSave, std::function<void()> reopen);
  virtual void SetupBase(bool isSaveBox, std::function<void()> reopen);

  // Activates the box (which stacks and scales it in).
  virtual void Show();
  virtual void SaveBox();
  virtual void RemoveSaveBox();
  // Takes this box's own entry off the stack, then DoClose. Close buttons
  // and the back key call it.
  virtual void Close();
  virtual void CloseToPoint(engine::Object* target);
  // Close without virtual dispatch, for overrides of Close.
  void CloseInBase();
  // Runs OnCloseBox once and destroys the box's object.
  void DestroyBox();
  virtual bool IsActive() const { return true; }

 protected:
  virtual void OnAwake() {}
  // The scale-in of mainPanel: from 0 to 1 in 0.5 s, out-back, unscaled time.
  virtual void DoAppear();
  virtual void OnStart() {}
  // Hide the box. Overrides animate and hide at the end.
  virtual void DoClose();
  virtual void DoCloseToPoint(engine::Object* target);

  void OnCreated() final;
  void OnShown() override;
  void OnHidden() override;
  void OnRemoved() override;

 private:
  std::string iDPopup_;
};

// The one instance per scene of a box class, kept in a slot of the engine. Setup of a concrete box:
//
//   ConfirmBox* ConfirmBox::instance() { return BoxInstance<ConfirmBox>::Get(); }
//   ConfirmBox* ConfirmBox::Setup() {
//     bool made = false;
//     ConfirmBox* box = BoxInstance<ConfirmBox>::LoadOnce(PathTemplates::CONFIRM_POPUP, made);
//     if (made) box->Init();
//     ...
//   }
template <typename T>
class BoxInstance {
 public:
  // The live box, or nullptr (never made, or removed with its scene).
  static T* Get() {
    T* box = Slot::Current();
    return box && !box->removed() && !box->object().destroying() ? box : nullptr;
  }

  // The live box, or a new one from the template at `path` in the active
  // scene (hidden until shown); `made` tells which. nullptr when the template
  // is missing or its top object has no T.
  static T* LoadOnce(std::string_view path, bool& made) {
    made = false;
    if (T* live = Get()) return live;
    engine::Engine& world = engine::Engine::Current();
    engine::Object* top = world.resources().Instantiate(path);
    if (!top) return nullptr;
    T* box = top->GetComponent<T>();
    if (!box) {
      engine::Log::Error(engine::Log::Line("The template \"", path, "\" has no box of the expected kind"));
      top->Destroy();
      return nullptr;
    }
    Slot::Of(world) = box->template RefAs<T>();
    made = true;
    return box;
  }

  // Makes a box that was made another way (an asynchronous load) the live one.
  static void Adopt(T& box) { Slot::Of(box.engine()) = box.template RefAs<T>(); }

 private:
  using Slot = engine::InstanceSlot<T, BoxInstance>;
};

}  // namespace shell
