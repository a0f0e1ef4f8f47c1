/*
 * Shows one update prompt in two forms and builds the template it is made from. Setup makes or
 * finds the box and binds its buttons; Show(bool) then picks the form by setting the text, the "No
 * thanks" button and the back-key lock. The builder fills in the same references that Init and
 * Show read, and both skip a reference that is empty.
 */
#include "shell/startup/force_update_box.h"

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/box_controller.h"
#include "shell/remote_config/config.h"
#include "shell/popups/popup_builders.h"

namespace shell {

ForceUpdateBox* ForceUpdateBox::Setup() {
  bool made = false;
  ForceUpdateBox* box = BoxInstance<ForceUpdateBox>::LoadOnce(kTemplate, made);
  // Binds only on the call that made the box; binding on each Setup would run the handlers several
  // times per click.
  if (box && made) box->Init();
  return box;
}

void ForceUpdateBox::Init() {
  if (ui::Button* update = forceUpdateBtn.get()) {
    // The listener holds a reference rather than this, and checks it on each click in case the box
    // is gone.
    Keep(update->onClick.AddListener([ref = RefAs<ForceUpdateBox>()] {
      if (ForceUpdateBox* box = ref.get()) box->ForceUpdate();
    }));
  }
  if (ui::Button* noThanks = noThanksBtn.get()) {
    Keep(noThanks->onClick.AddListener([ref = RefAs<ForceUpdateBox>()] {
      if (ForceUpdateBox* box = ref.get()) box->NoThanks();
    }));
  }
}

void ForceUpdateBox::Show(bool isNothanks) {
  // The flag is the reverse of the parameter: Show(true) is the soft form, Show(false) the
  // blocking one.
  blocking_ = !isNothanks;
  BaseBox::Show();
  if (ui::Button* noThanks = noThanksBtn.get()) noThanks->object().SetActive(isNothanks);
  if (ui::Text* text = forceUpdateTxt.get()) {
    text->SetText(std::string(isNothanks ? kSoftText : kBlockingText));
  }
  // Nothing unlocks it in this run: the blocking prompt cannot be left.
  if (blocking_) BoxController::Instance().isLockEscape = true;
}

// Does not close the box, so the prompt is still up when the player returns from the store.
void ForceUpdateBox::ForceUpdate() {
  PlayClickSound();
  device::Device::Of(engine()).OpenUrl(Config::OPEN_LINK_RATE);
}

void ForceUpdateBox::NoThanks() {
  PlayClickSound();
  Close();
}

engine::Object* BuildForceUpdateBox(engine::Engine& engine, engine::Object* parent) {
  engine::Object* root = CreatePopupRoot(engine, "ForceUpdateBox");
  AddDimmedBackground(*root);
  PanelParts parts = CreatePanel(*root, "Update", {900, 700});
  ui::Text* message = AddBodyText(*parts.body, "Message", std::string(ForceUpdateBox::kSoftText));
  ui::Button* noThanks = AddRowButton(*parts.buttons, "NoThanksButton", "button_grey", "No thanks");
  ui::Button* update = AddRowButton(*parts.buttons, "UpdateButton", "button_green", "Update");
  root->AddComponentWith<ForceUpdateBox>([&](ForceUpdateBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.forceUpdateBtn = update->RefAs<ui::Button>();
    box.noThanksBtn = noThanks->RefAs<ui::Button>();
    box.forceUpdateTxt = message->RefAs<ui::Text>();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace shell
