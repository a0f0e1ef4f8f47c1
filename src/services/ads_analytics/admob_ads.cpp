#include "services/ads_analytics/admob_ads.h"

#include <cstdlib>

#include "platform/ads/mediation.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "shell/use_profile.h"

namespace ads_analytics {

void AdmobAds::Init() {
  if (initialized_) return;
  initialized_ = true;
  const char* key = std::getenv(kAppKeyVariable);
  // Without a configured key the local stand-in still starts with a
  // placeholder that opens no account.
  ads::Mediation::Of(engine()).Init(key && *key ? key : "perchline-local", shell::UseProfile::GDPRContentValue,
                                    [] { engine::Log::Info("Ad mediation ready"); });
  countdownAds = 1000;
}

void AdmobAds::OnFrame() { countdownAds += time().unscaledDeltaTime(); }

}  // namespace ads_analytics
