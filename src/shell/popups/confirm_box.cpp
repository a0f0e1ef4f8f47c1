/*
 * Fills and shows one shared message popup. Setup fetches and shows the box, then an AddMessage
 * call sets the texts, binds the buttons and switches on those the question needs. Because the
 * instance is reused, each AddMessage call has to undo what the last one left: listeners, labels
 * and visible buttons.
 */
#include "shell/popups/confirm_box.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace shell {

ConfirmBox* ConfirmBox::Setup() {
  bool made = false;
  ConfirmBox* box = BoxInstance<ConfirmBox>::LoadOnce(PathTemplates::CONFIRM_POPUP, made);
  if (!box) return nullptr;
  box->Show();
  return box;
}

void ConfirmBox::SetTexts(std::string title, std::string message) {
  if (ui::Text* t = titleText.get()) t->text = std::move(title);
  if (ui::Text* t = messegerText.get()) t->text = std::move(message);
}

void ConfirmBox::Bind(ui::Button* button, Action action) {
  if (!button) return;
  // Without this, a click would also run the answers of earlier questions.
  button->onClick.RemoveAllListeners();
  Keep(button->onClick.AddListener([self = RefAs<ConfirmBox>(), action = std::move(action)] {
    PlayClickSound();
    // CloseInBase rather than Close, which would play the click a second time.
    if (ConfirmBox* box = self.get()) box->CloseInBase();
    if (action) action();
  }));
  // An earlier yes-only message may have hidden this button.
  button->object().SetActive(true);
}

static void Hide(const engine::Ref<ui::Button>& button) {
  if (ui::Button* b = button.get()) b->object().SetActive(false);
}

void ConfirmBox::AddMessageYes(std::string title, std::string message, Action yesAction) {
  SetTexts(std::move(title), std::move(message));
  Bind(yesBtn.get(), std::move(yesAction));
  // An earlier question may have relabelled the button.
  if (ui::Text* t = textYes.get()) t->text = LocalizedText("s_yes");
  Hide(noBtn);
  Hide(closeBtn);
}

void ConfirmBox::AddMessageYesNo(std::string title, std::string message, Action yesAction, Action noAction,
                                 std::string yesLabel, std::string noLabel) {
  SetTexts(std::move(title), std::move(message));
  Bind(yesBtn.get(), std::move(yesAction));
  Bind(noBtn.get(), std::move(noAction));
  if (ui::Text* t = textYes.get()) t->text = yesLabel.empty() ? LocalizedText("s_yes") : std::move(yesLabel);
  if (ui::Text* t = textNo.get()) t->text = noLabel.empty() ? LocalizedText("s_no") : std::move(noLabel);
  if (ui::Button* close = closeBtn.get()) close->object().SetActive(true);
}

void ConfirmBox::AddMessageYesHasCloseBtn(std::string title, std::string message, Action yesAction) {
  // Must run first, since it hides the close button that the next line shows.
  AddMessageYes(std::move(title), std::move(message), std::move(yesAction));
  if (ui::Button* close = closeBtn.get()) close->object().SetActive(true);
}

void ConfirmBox::Close() {
  PlayClickSound();
  CloseInBase();
}

void ConfirmBox::DoClose() {
  BaseBox::DoClose();
  if (engine::Object* panel = mainPanel.get()) {
    // A scale tween still running on the panel would fight the closing one. Resetting to 1 makes
    // the shrink start from full size even when the opening was cut short.
    engine().tweens().KillTarget(panel);
    panel->SetLocalScale(1.0f);
    engine::Tween::Scale(panel, 0.0f, 0.5f).SetEase(engine::Ease::kInBack).SetUnscaled();
  }
}

}  // namespace shell
