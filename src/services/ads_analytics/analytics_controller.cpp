/*
 * Sends level, ad, purchase and revenue events to analytics, attribution and a social network, all
 * looked up on the current engine. LogWhenReady drops an analytics event while the ready flag is
 * down, SendAttribution sends whatever the flag says, and WhenReady queues an action until the
 * flag goes up. Flag and queue share one engine extension, so SetFirebaseInitialized(true) both
 * opens the gate and empties the queue. The first-days reports also depend on totals kept in the
 * player profile.
 */
#include "services/ads_analytics/analytics_controller.h"

#include <cctype>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/remote/remote_platform.h"
#include "shell/profile/use_profile.h"

namespace ads_analytics {
namespace {

// Held as an engine extension because the controller's methods are static and have no object to
// keep state in. The flag and the queue therefore belong to whichever engine is current.
struct AnalyticsState {
  explicit AnalyticsState(engine::Engine&) {}
  bool ready = false;
  // Filled by WhenReady while `ready` is false, in call order. It may hold empty functions, which
  // are skipped when the queue is run.
  std::vector<std::function<void()>> onFinishFirebaseInit;
};

AnalyticsState& State() { return engine::Engine::Current().Extension<AnalyticsState>(); }

// These three lookups are made again at each use instead of being cached, so a call reaches the
// services of the engine that is current at that moment.
remote::Analytics& Analytics() { return remote::RemotePlatform::Of(engine::Engine::Current()).analytics(); }
attribution::Attribution& Attribution() { return attribution::Attribution::Of(engine::Engine::Current()); }
social::SocialNetwork& Social() { return social::SocialNetwork::Of(engine::Engine::Current()); }

// A service call whose failure is swallowed, so the rest still runs.
template <typename Call>
void Guarded(Call&& call) {
  // The call runs at once, before Guarded returns, so callers can capture locals by reference.
  // Exceptions not derived from std::exception still pass through.
  try {
    call();
  } catch (const std::exception&) {
  }
}

// The service lookup sits inside the guard too, so an exception from finding the service is
// swallowed like one from sending. The result of SendEvent is dropped here; LogRevenueDay01 needs
// it and so calls the service directly.
void SendAttribution(std::string_view name, const attribution::Values& values = {}) {
  Guarded([&] { (void)Attribution().SendEvent(name, values); });
}

// An event logged before readiness is lost, not queued. Use LogEventFirebase for one that has to
// survive until start-up is done.
void LogWhenReady(std::string_view name, const std::vector<remote::Parameter>& parameters = {}) {
  if (!AnalyticsController::firebaseInitialized()) return;
  Guarded([&] { Analytics().LogEvent(name, parameters); });
}

}  // namespace

bool AnalyticsController::firebaseInitialized() { return State().ready; }

void AnalyticsController::SetFirebaseInitialized(bool ready) {
  AnalyticsState& state = State();
  // The flag goes up before the queue runs, so an action that itself calls WhenReady is run at
  // once and not queued again. Setting false leaves queued actions in place for the next true.
  state.ready = ready;
  if (!ready) return;
  std::vector<std::function<void()>> waiting;
  // Swapping empties the shared queue first, so the loop walks a private list that nothing called
  // from an action can change, and a nested call with true finds nothing to run twice.
  waiting.swap(state.onFinishFirebaseInit);
  for (auto& action : waiting) {
    if (action) action();
  }
}

void AnalyticsController::WhenReady(std::function<void()> action) {
  AnalyticsState& state = State();
  if (state.ready) {
    if (action) action();
  } else {
    state.onFinishFirebaseInit.push_back(std::move(action));
  }
}

void AnalyticsController::LogEventFirebase(std::string name, std::vector<remote::Parameter> parameters) {
  // The name and parameters are moved into the action because it may run long after this call has
  // returned. The guard is inside the action for the same reason: one placed around WhenReady
  // would not cover a run from the queue.
  WhenReady([name = std::move(name), parameters = std::move(parameters)] {
    Guarded([&] { Analytics().LogEvent(name, parameters); });
  });
}

void AnalyticsController::SetUserProperties() {
  if (!firebaseInitialized()) return;
  shell::UseProfile profile = shell::UseProfile::Current();
  // One guard covers the four properties, so an exception from one of them skips those that
  // follow.
  Guarded([&] {
    remote::Analytics& analytics = Analytics();
    analytics.SetUserProperty(shell::StringHelper::RETENT_TYPE, std::to_string(profile.RetentionD()));
    analytics.SetUserProperty(shell::StringHelper::DAYS_PLAYED, std::to_string(profile.DaysPlayed()));
    // Its own name: written under "retent_type" it would overwrite the
    // retention days sent just before.
    analytics.SetUserProperty("paying_type", std::to_string(profile.PayingType()));
    analytics.SetUserProperty(shell::StringHelper::LEVEL, std::to_string(profile.CurrentLevel()));
  });
}

void AnalyticsController::LogStartLevel(int level) { LogWhenReady("level_start", {{"level", std::to_string(level)}}); }

void AnalyticsController::LogLevelComplet(int level, float /*seconds*/) {
  const std::string text = std::to_string(level);
  LogWhenReady("level_complete", {{"level", text}});
  // Attribution does not wait for analytics readiness, so these two go out even when the line
  // above dropped its event. Level 7 gives "af_level_achieved" with "7", then "level_7_unlock".
  SendAttribution("af_level_achieved", {{"af_level", text}});
  SendAttribution("level_" + text + "_unlock");
}

void AnalyticsController::LogLevelFail(int level) {
  if (firebaseInitialized()) Analytics().LogEvent("level_fail", {{"level", std::to_string(level)}});
}

void AnalyticsController::LogTutLevelStart(int level) { LogWhenReady("tutorial_start_" + std::to_string(level)); }

void AnalyticsController::LogTutLevelEnd(int level) {
  LogWhenReady("tutorial_end_" + std::to_string(level));
  const std::string id = std::to_string(level);
  SendAttribution("af_tutorial_completion", {{"af_success", id}, {"af_tutorial_id", id}});
}

// The funnel events carry no values and do not look at the ready flag. They rely on
// SendAttribution to swallow a failure, so the ad code calling them is not disturbed.
void AnalyticsController::LoadInterEligible() { SendAttribution("af_inters_ad_eligible"); }
void AnalyticsController::LogInterShow(std::string_view) { SendAttribution("af_inters_displayed"); }
void AnalyticsController::LogInterReady() { SendAttribution("af_inters_api_called"); }
void AnalyticsController::LogVideoRewardReady() { SendAttribution("af_rewarded_api_called"); }
void AnalyticsController::LogVideoRewardEligible() { SendAttribution("af_rewarded_ad_eligible"); }
void AnalyticsController::LogVideoRewardShow(std::string_view) { SendAttribution("af_rewarded_displayed"); }
void AnalyticsController::LogVideoRewardShowDone(std::string_view) { SendAttribution("af_rewarded_ad_completed"); }

void AnalyticsController::LogDisplayedInterstitialDay01() {
  const shell::UseProfile profile = shell::UseProfile::Current();
  const int count = profile.NumberOfDisplayedInterstitialD0_D1();
  // RetentionD of 0 or 1 passes. The count is read, not raised, here, so the caller has to count
  // the interstitial first: the third one displayed gives "D0+D1_3_Interstitals", and the first
  // two send nothing.
  if (profile.RetentionD() > 1 || count < 3 || count > 30) return;
  const std::string name = "D0+D1_" + std::to_string(count) + "_Interstitals";
  LogWhenReady(name);
  SendAttribution(name);
  Guarded([&] { Social().LogAppEvent(name, std::nullopt, {}); });
}

void AnalyticsController::LogRevenueDay01(float revenue) {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.RetentionD() > 1) return;
  const float total = profile.RevenueD0_D1() + revenue;
  // The total is stored before the range check, so impressions worth less than a cent still add up
  // to one that is reported.
  profile.SetRevenueD0_D1(total);
  // The cast cuts off the part of a cent. A stored 0.05 plus 0.012 makes 0.062, hence 6 cents and
  // "RevD0_6_Cents"; a further 0.001 still gives 6 and is stopped by the comparison with the
  // previous value.
  const int cents = static_cast<int>(total * 100.0f);
  if (cents < 1 || cents > 60 || cents == profile.PreviousRevenueD0_D1()) return;
  // Remembered before sending, so the same number of cents is not reported again even if the
  // services fail.
  profile.SetPreviousRevenueD0_D1(cents);
  const std::string amount = std::to_string(cents);
  LogWhenReady("RevD0_" + amount + "_Cents");
  const std::string name = "RevD0+D1_" + amount + "_Cents";
  bool refused = false;
  try {
    // A value in the result means the event was refused, and an exception counts the same. This is
    // why Guarded is not used: it would hide the failure that decides whether the social network
    // gets the event instead.
    refused = Attribution().SendEvent(name, {}).has_value();
  } catch (const std::exception&) {
    refused = true;
  }
  if (refused) Guarded([&] { Social().LogAppEvent(name, std::nullopt, {}); });
}

void AnalyticsController::LogAdRevenueAppsflyer(const ads::ImpressionData& impression) {
  attribution::AdRevenueData data;
  data.monetizationNetwork = impression.adNetwork;
  data.mediationNetwork = attribution::MediationNetwork::kIronSource;
  data.currencyIso4217Code = "USD";
  // An impression without revenue is still reported, with 0. The currency and the mediation
  // network are fixed in this overload; the other one takes both from the caller.
  data.eventRevenue = impression.revenue.value_or(0);
  (void)Attribution().LogAdRevenue(
      data, {{"country", impression.country}, {"ad_unit", impression.instanceName}, {"ad_type", impression.adUnit}});
}

void AnalyticsController::LogAdRevenueAppsflyer(std::string monetizationNetwork,
                                                attribution::MediationNetwork mediationNetwork, double revenue,
                                                std::string currency, const attribution::Values& parameters) {
  // The moves are sound because Guarded runs the lambda once, before returning. The braces list
  // the currency before the revenue, the reverse of this method's own parameters.
  Guarded([&] {
    (void)Attribution().LogAdRevenue({std::move(monetizationNetwork), mediationNetwork, std::move(currency), revenue},
                                     parameters);
  });
}

void AnalyticsController::LogBuyInapp(std::string_view productId, std::string_view /*transactionId*/) {
  if (!firebaseInitialized()) return;
  LogEventFirebase("inapp_event", {{"id", std::string(productId)}});
}

void AnalyticsController::AppsFlyerPurchaseEvent(std::string_view productId, std::string_view localizedPrice,
                                                 std::string_view isoCurrencyCode) {
  // The revenue is worked out while the arguments are built, outside the guard, and is plain text:
  // a price of "1.99" is sent as "1.393". A price with a currency sign or a comma is sent as "0".
  SendAttribution("af_purchase", {{"af_revenue", GetAppsflyerRevenue(localizedPrice)},
                                  {"af_content_id", std::string(productId)},
                                  {"af_currency", std::string(isoCurrencyCode)}});
}

// Works on text so that no binary rounding creeps in. The sign is taken off, the digits are
// gathered without their point, multiplied by 7 as in long multiplication, and the point is put
// back one place further left.
std::string AnalyticsController::GetAppsflyerRevenue(std::string_view localizedPrice) {
  // Decimal arithmetic, as the store's price is a decimal: the digits times
  // 7, one more place after the point (1.99 is 199 at 2 places; 1393 at 3).
  std::string_view text = localizedPrice;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::string digits;
  size_t places = 0;
  bool point = false;
  for (const char c : text) {
    // A second point falls through to the last branch and rejects the text, as does a space or a
    // letter. ".5" and "5." are accepted; a lone "." fails the empty check below.
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      digits += c;
      if (point) ++places;
    } else {
      return "0";
    }
  }
  if (digits.empty()) return "0";
  // One digit longer than the input to take the final carry. The carry is at most 6, since 9 * 7 +
  // 6 is 69, so it fits in a single digit.
  std::string product(digits.size() + 1, '0');
  int carry = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    const int value = (digits[i] - '0') * 7 + carry;
    product[i + 1] = static_cast<char>('0' + value % 10);
    carry = value / 10;
  }
  product[0] = static_cast<char>('0' + carry);
  ++places;
  // Makes sure a digit is left before the point. For ".5" the product is "35" with 2 places, so
  // one zero is added and the result is "0.35".
  if (product.size() <= places) product.insert(0, places + 1 - product.size(), '0');
  std::string whole = product.substr(0, product.size() - places);
  // Drops the leading zeros left by an unused carry digit: "10" gives "070" with 1 place, so "07"
  // becomes "7" and the result is "7.0". Zeros at the end of the fraction stay.
  const size_t firstDigit = whole.find_first_not_of('0');
  whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
  const std::string fraction = product.substr(product.size() - places);
  // Keeps the minus sign off a zero, so "-0" gives "0.0".
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + "." + fraction;
}

void AnalyticsController::LogEventFacebook(std::string_view name, social::Parameters parameters) {
  Guarded([&] {
    social::SocialNetwork& network = Social();
    if (!network.IsInitialized()) return;
    // `parameters` was taken by value, so the caller's own set is not changed by this. A "test"
    // entry passed in is overwritten.
    parameters["test"] = "true";
    network.LogAppEvent(name, std::nullopt, parameters);
  });
}

}  // namespace ads_analytics
