#pragma once

#include <functional>

#include "platform/engine/handle.h"
#include "platform/engine/reactive.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
}

namespace pvp {

// The popup that invites the player to log in with a social account. It
// closes by itself when such a login completes; its close (and the back key)
// passes an interstitial first. The on-close action given to Setup runs when
// it closes either way.
//
// So far it carries the invitation and the close: the login buttons and the
// name row come with the social login.
class SuggetLoginPvPBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> btnClose;

  std::function<void()> EvtClose;

  static SuggetLoginPvPBox* instance();
  // Made from "UI/Popups/SuggetLoginPvPBox" once per scene; every call sets
  // the on-close action and listens for a completed social login. The
  // caller shows it.
  static SuggetLoginPvPBox* Setup(bool isSaveBox, std::function<void()> onClose);

  // The click sound and an interstitial ("Video_CloseLoginBox"); when it
  // closes, the on-close action runs and the popup closes.
  void Close() override;

 protected:
  void OnHidden() override;

 private:
  void OnLoginComplete();
  void Finish();
  void Listen(bool on);

  engine::Subscription loginComplete_;
  bool closing_ = false;
};

}  // namespace pvp
