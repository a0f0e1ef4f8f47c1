/*
 * Sets up the login popup and takes it down by one of two paths that meet in Finish. The close
 * button goes through Close, which waits for the interstitial step, while a completed login calls
 * Finish directly and asks for no ad. Setup belongs before each showing, because it renews the
 * on-close action, the closing_ flag and the login subscription.
 */
#include "pvp/sugget_login_pvp_box.h"

#include "platform/ui/selectable.h"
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
  // Wired only on creation; a reused box would otherwise gain one more click listener with every
  // Setup.
  if (made) {
    if (ui::Button* close = box->btnClose.get()) {
      box->Keep(close->onClick.AddListener([self = box->RefAs<SuggetLoginPvPBox>()] {
        if (SuggetLoginPvPBox* live = self.get()) live->Close();
      }));
    }
  }
  box->EvtClose = std::move(onClose);
  box->closing_ = false;
  box->Listen(true);
  return box;
}

void SuggetLoginPvPBox::Close() {
  // Ignores a second tap while the interstitial is up, so the sound and the ad request happen
  // once.
  if (closing_) return;
  closing_ = true;
  shell::PlayClickSound();
  auto finish = [self = RefAs<SuggetLoginPvPBox>()] {
    if (SuggetLoginPvPBox* box = self.get()) box->Finish();
  };
  shell::GameController* root = shell::GameController::Instance();
  ads_analytics::AdmobAds* ads = root ? root->services.Find<ads_analytics::AdmobAds>() : nullptr;
  if (!ads) ads = engine().FindObjectOfType<ads_analytics::AdmobAds>();
  if (ads) {
    ads->ShowInterstitial(false, "Video_CloseLoginBox", finish);
  } else {
    finish();
  }
}

void SuggetLoginPvPBox::OnLoginComplete() { Finish(); }

void SuggetLoginPvPBox::Finish() {
  if (EvtClose) EvtClose();
  CloseInBase();
  Listen(false);
  closing_ = false;
}

void SuggetLoginPvPBox::Listen(bool on) {
  // Dropping the old subscription first keeps at most one, even when Setup runs twice without a
  // close between.
  loginComplete_.Dispose();
  if (!on) return;
  loginComplete_ = shell::EventDispatcher::Instance().RegisterListener(EventID::ON_LOGIN_GG_OR_FB_COMPLETE,
                                                                       {this, &SuggetLoginPvPBox::OnLoginComplete});
}

void SuggetLoginPvPBox::OnHidden() {
  Listen(false);
  BaseBox::OnHidden();
}

}  // namespace pvp
