#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/mediation.h"
#include "platform/attribution/attribution.h"
#include "platform/engine/core/component.h"
#include "platform/remote/analytics.h"
#include "platform/social/social_network.h"

namespace ads_analytics {

// The game's one place for analytics, attribution and social-network events,
// on the application root. Every call is fire and forget: a service that
// fails is not heard of, and the other calls of the same operation still go.
//
// Analytics events wait for readiness: the analytics platform is ready once
// the start-up service has started it. Before then they are dropped, except
// through LogEventFirebase, which holds them until then. Attribution and
// social-network events go at once, ready or not.
class AnalyticsController : public engine::Component {
 public:
  // Ready for this engine's run. Setting it true runs the waiting actions
  // once, in order, and forgets them.
  static bool firebaseInitialized();
  static void SetFirebaseInitialized(bool ready);
  // Runs now when ready, else when it becomes ready.
  static void WhenReady(std::function<void()> action);
  // An analytics event now when ready, else once readiness comes.
  static void LogEventFirebase(std::string name, std::vector<remote::Parameter> parameters = {});

  // With analytics ready: the user properties "retent_type" (retention
  // days), "days_played", "paying_type" and "level", as decimal text.
  static void SetUserProperties();

  // Levels: "level_start" and "level_complete" {"level"} when ready; a
  // completion also sends the attribution events "af_level_achieved"
  // {"af_level"} and "level_<n>_unlock".
  static void LogStartLevel(int level);
  static void LogLevelComplet(int level, float seconds);
  static void LogLevelFail(int level);

  // The hand tutorial of a first level starts: with analytics ready,
  // "tutorial_start_<level>". It ends: with analytics ready,
  // "tutorial_end_<level>", and the attribution event
  // "af_tutorial_completion" {"af_success", "af_tutorial_id"}.
  static void LogTutLevelStart(int level);
  static void LogTutLevelEnd(int level);

  // Attribution events of the ad funnel.
  static void LoadInterEligible();                        // "af_inters_ad_eligible"
  static void LogInterShow(std::string_view placement);   // "af_inters_displayed"
  static void LogInterReady();                            // "af_inters_api_called"
  static void LogVideoRewardReady();                      // "af_rewarded_api_called"
  static void LogVideoRewardEligible();                   // "af_rewarded_ad_eligible"
  static void LogVideoRewardShow(std::string_view placement);      // "af_rewarded_displayed"
  static void LogVideoRewardShowDone(std::string_view placement);  // "af_rewarded_ad_completed"

  // After an interstitial of the first two days was counted: at counts 3 to
  // 30, "D0+D1_<n>_Interstitals" to analytics (whose names refuse the '+'),
  // attribution and the social network.
  static void LogDisplayedInterstitialDay01();
  // An impression's revenue (US dollars) on the first two days: adds it to
  // the stored total and reports each whole number of cents from 1 to 60
  // once, as "RevD0_<c>_Cents" to analytics and "RevD0+D1_<c>_Cents" to
  // attribution, or to the social network when attribution refuses it.
  static void LogRevenueDay01(float revenue);
  // The attribution ad revenue of one impression (the caller guards it).
  static void LogAdRevenueAppsflyer(const ads::ImpressionData& impression);
  static void LogAdRevenueAppsflyer(std::string monetizationNetwork, attribution::MediationNetwork mediationNetwork,
                                    double revenue, std::string currency, const attribution::Values& parameters);

  // A completed store purchase: "inapp_event" {"id"} through
  // LogEventFirebase, and the attribution event "af_purchase" with the
  // revenue (the price, a decimal text, times 0.7), the product and the
  // price's currency code.
  static void LogBuyInapp(std::string_view productId, std::string_view transactionId);
  static void AppsFlyerPurchaseEvent(std::string_view productId, std::string_view localizedPrice,
                                     std::string_view isoCurrencyCode);
  // The price times 0.7, exactly, in decimal text ("1.99" gives "1.393"); a
  // text that is not a decimal number gives "0".
  static std::string GetAppsflyerRevenue(std::string_view localizedPrice);

  // With the social network's client initialised: the app event with these
  // parameters and "test" = "true".
  static void LogEventFacebook(std::string_view name, social::Parameters parameters);

 protected:
  void OnAppQuit() override { SetUserProperties(); }
};

}  // namespace ads_analytics
