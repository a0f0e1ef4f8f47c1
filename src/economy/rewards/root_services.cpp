/*
 * Forwards the economy's requests for ads and toasts to the services that carry them out, finding
 * the ads service anew at each call.
 */
#include "economy/rewards/root_services.h"

#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/startup/game_controller.h"

namespace economy {

ads_analytics::AdmobAds* RootAds(engine::Engine& engine) {
  // The root's registry is asked first; the search through the engine's objects covers both a
  // missing root and a root without the service.
  if (shell::GameController* root = shell::GameController::Instance()) {
    if (ads_analytics::AdmobAds* ads = root->services.Find<ads_analytics::AdmobAds>()) return ads;
  }
  return engine.FindObjectOfType<ads_analytics::AdmobAds>();
}

void ShowInterstitial(engine::Engine& engine, std::string placement, std::function<void()> onClose) {
  ads_analytics::AdmobAds* ads = RootAds(engine);
  if (!ads) {
    // Callers may continue their flow in `onClose`, so it has to run even when no ad can show.
    if (onClose) onClose();
    return;
  }
  ads->ShowInterstitial(false, std::move(placement), std::move(onClose));
}

void DestroyBanner(engine::Engine& engine) {
  if (ads_analytics::AdmobAds* ads = RootAds(engine)) ads->DestroyBanner();
}

void ToastAt(engine::Vec3 world, std::string_view key) {
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(world, shell::Localize(key));
}

void ToastAtLastTouch(engine::Engine& engine, std::string_view key) {
  ToastAt(engine.input().lastWorldPosition(), key);
}

}  // namespace economy
