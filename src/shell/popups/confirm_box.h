#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Text;
}  // namespace ui

namespace shell {

// The shared message popup: a title, a message and a yes button, optionally
// a no button and a close button. Connection errors and questions use it.
//
//   ConfirmBox::Setup()->AddMessageYes(LocalizedText("s_notification_lower"),
//                                      LocalizedText("s_cant_connect"), nullptr);
//
// Each AddMessage call replaces the buttons' earlier actions. A button closes
// the popup first and then runs its action, so the action may open the popup
// again (the same instance).
class ConfirmBox : public BaseBox {
 public:
  using Action = std::function<void()>;

  // ---- designer values ----
  engine::Ref<ui::Text> titleText;
  engine::Ref<ui::Text> messegerText;
  engine::Ref<ui::Button> yesBtn;
  engine::Ref<ui::Text> textYes;
  engine::Ref<ui::Button> noBtn;
  engine::Ref<ui::Text> textNo;
  engine::Ref<ui::Button> closeBtn;

  // The live popup, or nullptr.
  static ConfirmBox* instance() { return BoxInstance<ConfirmBox>::Get(); }
  // The popup, made from "UI/Popups/ConfirmBox" once per scene and shown
  // (stacked once, also when it is shown already). nullptr without the template.
  static ConfirmBox* Setup();

  // Yes only.
  void AddMessageYes(std::string title, std::string message, Action yesAction);
  // Yes and no, each label the given text or, when it is empty, "s_yes" /
  // "s_no" in the player's language; with the close button.
  void AddMessageYesNo(std::string title, std::string message, Action yesAction, Action noAction,
                       std::string yesLabel = "", std::string noLabel = "");
  // Yes with the close button.
  void AddMessageYesHasCloseBtn(std::string title, std::string message, Action yesAction);

  // With the click sound.
  void Close() override;

 protected:
  // Hidden at once; the panel then shrinks away on unscaled time, ready to
  // scale in at the next show.
  void DoClose() override;

 private:
  void SetTexts(std::string title, std::string message);
  void Bind(ui::Button* button, Action action);
};

}  // namespace shell
