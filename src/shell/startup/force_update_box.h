#pragma once

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Text;
}  // namespace ui

namespace shell {

// The update prompt: soft (with "No thanks") or blocking (no way to close;
// the back key is locked for the rest of the run). Its texts are fixed
// English texts.
class ForceUpdateBox : public BaseBox {
 public:
  static constexpr std::string_view kTemplate = "UI/Popups/ForceUpdateBox";
  static constexpr std::string_view kSoftText =
      "New version is available on the store. Please update to the lastest version to get more new features.";
  static constexpr std::string_view kBlockingText = "You need to update the lastest version to play.";

  // ---- designer values ----
  engine::Ref<ui::Button> forceUpdateBtn;
  engine::Ref<ui::Button> noThanksBtn;
  engine::Ref<ui::Text> forceUpdateTxt;

  static ForceUpdateBox* instance() { return BoxInstance<ForceUpdateBox>::Get(); }
  // The popup, made from its template on first use in a scene (its buttons
  // bound then). nullptr without the template.
  static ForceUpdateBox* Setup();

  using BaseBox::Show;
  // Soft (isNothanks) or blocking.
  void Show(bool isNothanks);
  // Opens the game's store page.
  void ForceUpdate();
  void NoThanks();

  bool blocking() const { return blocking_; }

 private:
  void Init();
  bool blocking_ = false;
};

// The template "UI/Popups/ForceUpdateBox".
engine::Object* BuildForceUpdateBox(engine::Engine& engine, engine::Object* parent);

}  // namespace shell
