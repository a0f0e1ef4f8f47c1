/*
 * Makes a fresh yes/no popup at each Setup and routes the answer from a button or the back key to
 * the matching action. All ways out end in Close, which sets closed_ before it destroys the
 * object, so a click or key that arrives after that is ignored.
 */
#include "progression/settings/privacy_box.h"

#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/selectable.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace progression {

PrivacyBox* PrivacyBox::Setup(std::function<void()> actionYes, std::function<void()> actionNo) {
  engine::Object* top = engine::Engine::Current().resources().Instantiate(shell::PathTemplates::PRIVACY_PATH);
  PrivacyBox* box = top ? top->GetComponent<PrivacyBox>() : nullptr;
  if (!box) {
    // An instance without the PrivacyBox component would have nothing to close it, so it is
    // removed here.
    if (top) top->Destroy();
    return nullptr;
  }
  auto self = box->RefAs<PrivacyBox>();
  if (ui::Button* yes = box->yesBtn.get()) {
    box->Keep(yes->onClick.AddListener([self, actionYes = std::move(actionYes)] {
      PrivacyBox* live = self.get();
      if (!live || live->closed_) return;
      live->Close();
      if (actionYes) actionYes();
    }));
  }
  if (ui::Button* no = box->noBtn.get()) {
    // The no button captures a copy of the action, because the original is moved into actionNo_
    // below for the back key.
    box->Keep(no->onClick.AddListener([self, actionNo] {
      PrivacyBox* live = self.get();
      if (!live || live->closed_) return;
      live->Close();
      if (actionNo) actionNo();
    }));
  }
  box->actionNo_ = std::move(actionNo);
  top->SetActive(true);
  return box;
}

void PrivacyBox::Close() {
  if (closed_) return;
  closed_ = true;
  shell::PlayClickSound();
  object().Destroy();
}

void PrivacyBox::OnFrame() {
  if (closed_ || !engine().input().backReleased()) return;
  if (actionNo_) actionNo_();
  Close();
}

}  // namespace progression
