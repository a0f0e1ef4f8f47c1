/*
 * Suggests a social login and lets a player who still has the default name choose another. Setup
 * wires a new popup once and listens for a completed login on each opening. A close, an accepted
 * name and a completed login all end in Finish, which runs the caller's callback and closes the
 * popup. A typed name is checked, then sent by SendName, which logs in first when needed and saves
 * the name locally only after the backend accepts it.
 */
#include "pvp/labels/sugget_login_pvp_box.h"

#include <utility>

#include "online/login_controller.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "pvp/labels/player_name.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/popups/waiting_box.h"
#include "shell/profile/use_profile.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/startup/game_controller.h"

namespace pvp {

using shell::EventID;

SuggetLoginPvPBox* SuggetLoginPvPBox::instance() { return shell::BoxInstance<SuggetLoginPvPBox>::Get(); }

SuggetLoginPvPBox* SuggetLoginPvPBox::Setup(bool /*isSaveBox*/, std::function<void()> onClose) {
  bool made = false;
  SuggetLoginPvPBox* box = shell::BoxInstance<SuggetLoginPvPBox>::LoadOnce(shell::PathTemplates::SUGGET_LOGIN_PVP_BOX, made);
  if (!box) return nullptr;
  // Wiring belongs to a newly made popup; repeating it on a reused one would run each handler
  // twice per tap.
  if (made) {
    const engine::Ref<SuggetLoginPvPBox> self = box->RefAs<SuggetLoginPvPBox>();
    const auto wire = [&](engine::Ref<ui::Button>& button, auto handler) {
      if (ui::Button* live = button.get()) {
        box->Keep(live->onClick.AddListener([self, handler] {
          if (SuggetLoginPvPBox* popup = self.get()) handler(*popup);
        }));
      }
    };
    wire(box->btnClose, [](SuggetLoginPvPBox& popup) { popup.Close(); });
    const auto login = [](online::TypeLogin type) {
      // Starting a login leaves the popup open. It closes when ON_LOGIN_GG_OR_FB_COMPLETE arrives.
      return [type](SuggetLoginPvPBox&) {
        shell::PlayClickSound();
        if (online::LoginController* controller = online::LoginController::Find()) controller->Login(type);
      };
    };
    wire(box->btnLoginFB, login(online::TypeLogin::FB));
    wire(box->btnLoginGG, login(online::TypeLogin::GG));
    wire(box->btnConfirm, [](SuggetLoginPvPBox& popup) {
      shell::PlayClickSound();
      popup.HandleButtonConfirm();
    });
    if (ui::InputField* field = box->nameField.get()) {
      box->Keep(field->onValueChanged.AddListener([self](const std::string& text) {
        if (SuggetLoginPvPBox* popup = self.get()) popup->InputName(text);
      }));
    }
    // The name row is offered only to a player with the default name. This is decided when the
    // popup is made, and SendName hides the row after a successful rename.
    if (engine::Object* row = box->ipfName.get()) row->SetActive(HasDefaultName());
  }
  // Set on each opening, so the callback of the latest caller replaces the one before.
  box->EvtClose = std::move(onClose);
  box->closing_ = false;
  box->Listen(true);
  return box;
}

void SuggetLoginPvPBox::Close() {
  // A second tap while the interstitial is up would otherwise ask for another one. Finish clears
  // the flag.
  if (closing_) return;
  closing_ = true;
  shell::PlayClickSound();
  // The popup may be gone by the time the ad calls back, hence the Ref.
  auto finish = [self = RefAs<SuggetLoginPvPBox>()] {
    if (SuggetLoginPvPBox* box = self.get()) box->Finish();
  };
  shell::GameController* root = shell::GameController::Instance();
  ads_analytics::AdmobAds* ads = root ? root->services.Find<ads_analytics::AdmobAds>() : nullptr;
  // The scene is searched when the controller offers no ad service. If that finds none either, the
  // popup finishes at once.
  if (!ads) ads = engine().FindObjectOfType<ads_analytics::AdmobAds>();
  if (ads) {
    ads->ShowInterstitial(false, "Video_CloseLoginBox", finish);
  } else {
    finish();
  }
}

bool SuggetLoginPvPBox::HasDefaultName() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  // An exact match with the name built from the account id; a single changed character makes it
  // the player's own.
  return profile.NamePlayer() == "Bird#" + online::LoginController::GetLastFiveCharOfId(profile.PlayFabId());
}

void SuggetLoginPvPBox::InputName(const std::string& text) { inputString = text; }

void SuggetLoginPvPBox::HandleButtonConfirm() {
  const CheckedName checked = CheckPlayerName(inputString);
  // An empty name gets a toast here too, whereas in LableInfo it cancels the rename.
  if (checked.check != NameCheck::kOk) {
    Toast(NameCheckToast(checked.check), false);
    return;
  }
  // Goes up before the request starts; the callbacks in SendName take it down again.
  if (shell::WaitingBox* overlay = shell::WaitingBox::Setup(engine())) overlay->ShowWaiting();
  SendName(checked.name, true);
}

// `mayLogIn` allows one login attempt. Without a session, SendName(name, true) logs in and calls
// SendName(name, false); if there is still no session, that second call ends in the offline toast
// instead of looping.
void SuggetLoginPvPBox::SendName(const std::string& name, bool mayLogIn) {
  const engine::Ref<SuggetLoginPvPBox> self = RefAs<SuggetLoginPvPBox>();
  const auto hideOverlay = [] {
    if (shell::WaitingBox* overlay = shell::WaitingBox::instance()) overlay->HideWaiting();
  };
  cloud::CloudClient& cloud = cloud::CloudClient::Of(engine());
  if (!cloud.isLoggedIn()) {
    online::LoginController* login = online::LoginController::Find();
    const auto offline = [self, hideOverlay] {
      // The overlay is separate from the popup, so it is hidden even when the popup no longer
      // exists.
      hideOverlay();
      if (SuggetLoginPvPBox* popup = self.get()) popup->Toast("s_please_connect_internet", false);
    };
    if (!mayLogIn || !login) {
      offline();
      return;
    }
    login->ReLoginPlayFab(
        [self, name, offline] {
          // Once: a login that does not take leaves the player offline.
          if (SuggetLoginPvPBox* popup = self.get()) {
            popup->SendName(name, false);
          } else {
            offline();
          }
        },
        offline, nullptr);
    return;
  }
  // Keeps a second tap from sending the name twice; both callbacks enable the button again.
  if (ui::Button* confirm = btnConfirm.get()) confirm->interactable = false;
  cloud.UpdateUserTitleDisplayName(
      {name},
      [self, name, hideOverlay] {
        // Saved before the popup is looked up, because the backend has taken the name even if the
        // popup is gone.
        shell::UseProfile::Current().SetNamePlayer(name);
        hideOverlay();
        SuggetLoginPvPBox* popup = self.get();
        if (!popup) return;
        if (engine::Object* row = popup->ipfName.get()) row->SetActive(false);
        if (ui::Button* confirm = popup->btnConfirm.get()) confirm->interactable = true;
        popup->Finish();
        // Finish has already run the opener's callback; this event brings the new name to the
        // other labels that are listening.
        shell::EventDispatcher::Instance().PostEvent(shell::EventID::UPDATE_NAME_AVATAR);
      },
      [self, hideOverlay](const cloud::CloudError& error) {
        engine::Log::Error("UpdateUserTitleDisplayName: " + error.message);
        hideOverlay();
        SuggetLoginPvPBox* popup = self.get();
        if (!popup) return;
        // The popup and its row stay open, so the player can try another name.
        if (ui::Button* confirm = popup->btnConfirm.get()) confirm->interactable = true;
        popup->Toast("s_name_taken", true);
      });
  // Sent without waiting for the name's result. Its callbacks are empty, so a failure here passes
  // silently.
  cloud.UpdateAvatarUrl({shell::UseProfile::Current().AvatarLink()}, [] {}, [](const cloud::CloudError&) {});
}

void SuggetLoginPvPBox::Toast(std::string_view key, bool red) {
  const engine::Color color = red ? engine::Color::Bytes(255, 70, 70) : engine::Color::White();
  // The toast rises from the panel, or from the popup's own object when no panel is set.
  engine::Object* at = mainPanel.get();
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp((at ? *at : object()).position(),
                                                                 shell::Localize(key), color);
}

// Goes straight to Finish, so a completed login closes the popup without the click sound or the ad
// of Close.
void SuggetLoginPvPBox::OnLoginComplete() { Finish(); }

void SuggetLoginPvPBox::Finish() {
  // The callback runs while the popup is still open, before the base close.
  if (EvtClose) EvtClose();
  CloseInBase();
  Listen(false);
  closing_ = false;
}

void SuggetLoginPvPBox::Listen(bool on) {
  // Disposing first keeps a single registration when Setup is called again on an open popup.
  loginComplete_.Dispose();
  if (!on) return;
  loginComplete_ = shell::EventDispatcher::Instance().RegisterListener(EventID::ON_LOGIN_GG_OR_FB_COMPLETE,
                                                                       {this, &SuggetLoginPvPBox::OnLoginComplete});
}

void SuggetLoginPvPBox::OnHidden() {
  // Also covers a popup hidden by some way other than Finish. The listener is registered with a
  // plain `this`, so it should not outlast the popup's time on screen.
  Listen(false);
  BaseBox::OnHidden();
}

}  // namespace pvp
