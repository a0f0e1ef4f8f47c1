#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class InputField;
}  // namespace ui

namespace pvp {

// The popup that invites a player who still has a default name to log in
// with a social or platform account, or to choose a name. It closes by
// itself when such a login completes; its close (and the back key) passes an
// interstitial first. The on-close action given to Setup runs when it closes
// either way.
class SuggetLoginPvPBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> btnClose;
  engine::Ref<ui::Button> btnLoginFB;
  engine::Ref<ui::Button> btnLoginGG;
  // The name row: the field and its confirm button.
  engine::ObjectRef ipfName;
  engine::Ref<ui::InputField> nameField;
  engine::Ref<ui::Button> btnConfirm;

  std::function<void()> EvtClose;
  std::string inputString;

  static SuggetLoginPvPBox* instance();
  // Made from "UI/Popups/SuggetLoginPvPBox" once per scene; every call sets
  // the on-close action and listens for a completed social login. The name
  // row shows only for a player whose name is still the default name of his
  // backend id, decided when the popup is made. The caller shows it.
  static SuggetLoginPvPBox* Setup(bool isSaveBox, std::function<void()> onClose);

  // The click sound and an interstitial ("Video_CloseLoginBox"); when it
  // closes, the on-close action runs and the popup closes.
  void Close() override;

  // The name field's change handler.
  void InputName(const std::string& text);
  // Confirms the typed name: an empty or unusable one gets its toast and
  // nothing is sent; otherwise, behind the waiting overlay, the backend takes
  // it as the display name (logging in again first when needed) and every
  // live label refreshes (UPDATE_NAME_AVATAR). A refusal: "s_name_taken";
  // no backend: "s_please_connect_internet". The old name stays on failure.
  void HandleButtonConfirm();

  // Whether the name row is offered (public for the labels' tests).
  static bool HasDefaultName();

 protected:
  void OnHidden() override;

 private:
  void OnLoginComplete();
  void SendName(const std::string& name, bool mayLogIn);
  void Toast(std::string_view key, bool red);
  void Finish();
  void Listen(bool on);

  engine::Subscription loginComplete_;
  bool closing_ = false;
};

}  // namespace pvp
