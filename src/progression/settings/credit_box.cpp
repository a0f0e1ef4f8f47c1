/*
 * Scrolls the credits text round in a loop and opens and closes the popup around it. The scroller
 * keeps its own copy of the position, taken when it starts, and writes it back every frame.
 * RunContent moves the same content, so the two must not run together.
 */
#include "progression/settings/credit_box.h"

#include "platform/engine/core/object.h"
#include "platform/engine/timing/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_tweens.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace progression {

void RunningCredit::OnStarted() { transPosition = object().localPosition(); }

void RunningCredit::OnFrame() {
  const engine::Object* parent = object().parent();
  const float p = object().localPosition().y + (parent ? parent->localPosition().y : 0);
  const float d = time().deltaTime() * moveUpSpeed;
  float y = transPosition.y + d;
  // The test uses the position before this frame's step. With the template's values, a sum of 905
  // and a step of 0.75 become -894.25, still above the lower line at -901, so the text is not sent
  // back up.
  if (p > topPos) {
    y -= creditHeight;
  } else if (p < bottomPos) {
    y += creditHeight;
  }
  transPosition.y = y;
  object().SetLocalPosition(transPosition);
}

CreditBox* CreditBox::instance() { return shell::BoxInstance<CreditBox>::Get(); }

CreditBox* CreditBox::Setup() {
  bool made = false;
  CreditBox* box = shell::BoxInstance<CreditBox>::LoadOnce(shell::PathTemplates::CREDIT_BOX, made);
  if (!box) return nullptr;
  if (made) {
    if (ui::Button* close = box->closeBtn.get()) {
      box->Keep(close->onClick.AddListener([self = box->RefAs<CreditBox>()] {
        if (CreditBox* live = self.get()) live->OnClickClose();
      }));
    }
  }
  box->Show();
  return box;
}

void CreditBox::OnClickClose() {
  shell::PlayClickSound();
  Close();
}

void CreditBox::RunContent() {
  ui::RectTransform* content = tcCredit.get();
  if (!content) return;
  ui::UiTween::AnchorMoveY(content, endPostCredit, kRunContentSeconds).SetLoops(-1, engine::LoopType::kRestart);
}

}  // namespace progression
