#include "progression/progression_support.h"

#include <utility>

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/startup/game_controller.h"

namespace progression {

ads_analytics::AdmobAds* Ads(engine::Engine& engine) {
  if (shell::GameController* root = shell::GameController::Instance()) {
    if (ads_analytics::AdmobAds* ads = root->services.Find<ads_analytics::AdmobAds>()) return ads;
  }
  return engine.FindObjectOfType<ads_analytics::AdmobAds>();
}

void ShowInterstitial(engine::Engine& engine, std::string placement, std::function<void()> onClose) {
  ads_analytics::AdmobAds* ads = Ads(engine);
  if (!ads) {
    if (onClose) onClose();
    return;
  }
  ads->ShowInterstitial(false, std::move(placement), std::move(onClose));
}

void ToastAt(const engine::Object* at, std::string_view key) { ToastTextAt(at, shell::Localize(key)); }

void ToastTextAt(const engine::Object* at, std::string text) {
  const engine::Vec3 where = at ? at->position() : engine::Vec3{0, 0, 0};
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(where, std::move(text));
}

bool IsOnline(engine::Engine& engine) { return device::Device::Of(engine).isOnline(); }

void AppLinkOpener::Open(std::string appLink, std::string webLink) {
  StopRoutine(fallback_);
  focusLost_ = false;
  device::Device::Of(engine()).OpenUrl(appLink);
  fallback_ = StartRoutine(Fallback(std::move(webLink)));
}

void AppLinkOpener::OnAppPause(bool paused) {
  if (paused) focusLost_ = true;
}

engine::Routine AppLinkOpener::Fallback(std::string webLink) {
  double waited = 0;
  while (waited + 1e-6 < kFallbackSeconds) {
    co_await engine::NextFrame{};
    waited += time().deltaTime();
    if (!device::Device::Of(engine()).isFocused()) focusLost_ = true;
  }
  if (!focusLost_) device::Device::Of(engine()).OpenUrl(webLink);
}

}  // namespace progression
