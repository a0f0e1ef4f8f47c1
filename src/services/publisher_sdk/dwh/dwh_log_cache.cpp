/*
 * Holds data-warehouse log calls as closures in a bounded queue and replays them against the SDK's
 * logger once start-up is complete. Each logging operation goes through Hold, which prints one
 * line and enqueues a closure with copies of the arguments; Flush later runs the closures in
 * order. Fetching the cache through Instance triggers a flush, and so does the game stop, so even
 * a call made after start-up waits for the next of these. The simplified front end fetches the
 * cache the same way and fills in the stored highest level where an operation needs a level that
 * its caller does not give.
 */
#include "services/publisher_sdk/dwh/dwh_log_cache.h"

#include <utility>

#include "platform/device/log_hash.h"
#include "platform/engine/core/engine.h"
#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/counters/analytic_data.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

using engine::Json;

// These numbers go into the log line only; the closures keep the typed value for the logger.
int Number(AdType type) { return static_cast<int>(type); }
int Number(FlowType type) { return static_cast<int>(type); }
int Number(LevelStatus status) { return static_cast<int>(status); }

}  // namespace

// Flushing before returning puts older calls ahead of whatever the caller adds next. With A held
// and start-up complete, fetching the cache to log B replays A first; B is then queued and waits
// for the next fetch or stop.
DwhLogCache& DwhLogCache::Instance(VantrelSdk& sdk) {
  DwhLogCache& cache = sdk.logCache();
  cache.Flush();
  return cache;
}

DwhLogCache& DwhLogCache::Instance() { return Instance(VantrelSdk::Of(engine::Engine::Current())); }

DwhLogCache::DwhLogCache(VantrelSdk& sdk) : sdk_(sdk) {
  // The callback captures this, so the cache must neither move nor be destroyed while the host can
  // still fire it.
  sdk_.host().OnGameStop(kClassTag, 1, [this] { Flush(); });
}

void DwhLogCache::Flush() {
  if (!sdk_.main().InitComplete()) return;
  // Held for the whole replay, the calls included, so two flushes cannot interleave. The mutex is
  // not recursive: a replayed call must not fetch the cache through Instance, which would lock it
  // again on the same thread.
  std::lock_guard lock(replayMutex_);
  int misses = 0;
  while (!LogRequests.IsEmpty()) {
    std::optional<HeldCall> call = LogRequests.Dequeue();
    // An empty result and an empty function both count as a miss. The count covers the whole flush
    // and a good call does not reset it; the third miss ends the loop, so it cannot spin on a
    // queue that reports entries but delivers none.
    if (!call || !*call) {
      if (++misses >= 3) break;
      continue;
    }
    // The call has already left the queue, so one that throws is not tried again.
    try {
      (*call)(sdk_.dwhLog().Access());
    } catch (...) {
      sdk_.log().Error(std::current_exception());
    }
  }
}

void DwhLogCache::Hold(std::string operation, Json arguments, HeldCall call) {
  // The replace handler substitutes invalid UTF-8. The default handler would throw here, before
  // Enqueue, and the call would be lost.
  sdk_.log().Info("DwhLogCache => " + operation + " " + arguments.dump(-1, ' ', false, Json::error_handler_t::replace),
                  kDwhColor);
  LogRequests.Enqueue(std::move(call));
}

// The closure captures by value because it runs after this method has returned, perhaps on another
// thread. The arguments are not moved, since the JSON array and the closure both read them.
void DwhLogCache::ActionLog(std::string from, std::string to, int time, int priority) {
  Hold("ActionLog", Json::array({from, to, time, priority}),
       [=](ILog& log) { log.ActionLog(from, to, time, priority); });
}

// The log line gets a plain number in TimeSpan's own unit, while the closure passes the TimeSpan
// itself so that the logger's matching overload is chosen.
void DwhLogCache::ActionLog(std::string from, std::string to, TimeSpan time, int priority) {
  Hold("ActionLog", Json::array({from, to, time.count(), priority}),
       [=](ILog& log) { log.ActionLog(from, to, time, priority); });
}

void DwhLogCache::AdsLog(int level, AdType type, std::string adWhere) {
  Hold("AdsLog", Json::array({level, Number(type), adWhere}), [=](ILog& log) { log.AdsLog(level, type, adWhere); });
}

void DwhLogCache::FunnelLog(int level, std::string funnelName, std::string action, int step) {
  Hold("FunnelLog", Json::array({level, funnelName, action, step}),
       [=](ILog& log) { log.FunnelLog(level, funnelName, action, step); });
}

// Only the printed array gets the hashed forms; the closure keeps the transaction id and purchase
// token as given and hands them to the logger unchanged.
void DwhLogCache::InAppLog(int level, std::string productId, std::string currencyCode, std::string price,
                           std::string transactionId, std::string purchaseToken, std::string where) {
  // A purchase's ids stay out of the log.
  Hold("InAppLog",
       Json::array({level, productId, currencyCode, price, device::HashForLog(transactionId),
                    device::HashForLog(purchaseToken), where}),
       [=](ILog& log) { log.InAppLog(level, productId, currencyCode, price, transactionId, purchaseToken, where); });
}

void DwhLogCache::LevelLog(int level, int duration, int wave, std::string difficulty, LevelStatus status) {
  Hold("LevelLog", Json::array({level, duration, wave, difficulty, Number(status)}),
       [=](ILog& log) { log.LevelLog(level, duration, wave, difficulty, status); });
}

void DwhLogCache::LevelLog(int level, TimeSpan duration, int wave, std::string difficulty, LevelStatus status) {
  Hold("LevelLog", Json::array({level, duration.count(), wave, difficulty, Number(status)}),
       [=](ILog& log) { log.LevelLog(level, duration, wave, difficulty, status); });
}

void DwhLogCache::PropertyLog(int level, std::string name, std::string value, int priority) {
  Hold("PropertyLog", Json::array({level, name, value, priority}),
       [=](ILog& log) { log.PropertyLog(level, name, value, priority); });
}

void DwhLogCache::ResourceLog(int level, FlowType flowType, std::string itemType, std::string itemId,
                              std::string currency, int64_t amount) {
  Hold("ResourceLog", Json::array({level, Number(flowType), itemType, itemId, currency, amount}),
       [=](ILog& log) { log.ResourceLog(level, flowType, itemType, itemId, currency, amount); });
}

void DwhLogCache::SessionLog(int level, int sessionSeconds, std::string gameMode) {
  Hold("SessionLog", Json::array({level, sessionSeconds, gameMode}),
       [=](ILog& log) { log.SessionLog(level, sessionSeconds, gameMode); });
}

void DwhLogCache::SessionLog(int sessionSeconds, std::string gameMode) {
  Hold("SessionLog", Json::array({sessionSeconds, gameMode}),
       [=](ILog& log) { log.SessionLog(sessionSeconds, gameMode); });
}

void DwhLogCache::SessionLog(int level, TimeSpan session, std::string gameMode) {
  Hold("SessionLog", Json::array({level, session.count(), gameMode}),
       [=](ILog& log) { log.SessionLog(level, session, gameMode); });
}

void DwhLogCache::SessionLog(TimeSpan session, std::string gameMode) {
  Hold("SessionLog", Json::array({session.count(), gameMode}), [=](ILog& log) { log.SessionLog(session, gameMode); });
}

int DwhSimplifyLog::MaxLevel() const { return AnalyticData(sdk_).MaxLevel(); }

void DwhSimplifyLog::ActionLog(std::string from, std::string to, int time, int priority) {
  DwhLogCache::Instance(sdk_).ActionLog(std::move(from), std::move(to), time, priority);
}

void DwhSimplifyLog::ActionLog(std::string from, std::string to, TimeSpan time, int priority) {
  DwhLogCache::Instance(sdk_).ActionLog(std::move(from), std::move(to), time, priority);
}

void DwhSimplifyLog::AdsLog(AdType type, std::string adWhere) {
  // The cache is fetched before MaxLevel is read because the fetch may replay a held level log,
  // which can raise the stored highest level.
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.AdsLog(MaxLevel(), type, std::move(adWhere));
}

void DwhSimplifyLog::FunnelLog(std::string funnelName, std::string action, int step) {
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.FunnelLog(MaxLevel(), std::move(funnelName), std::move(action), step);
}

void DwhSimplifyLog::InAppLog(std::string productId, std::string currencyCode, std::string price,
                              std::string transactionId, std::string purchaseToken, std::string where) {
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.InAppLog(MaxLevel(), std::move(productId), std::move(currencyCode), std::move(price), std::move(transactionId),
                 std::move(purchaseToken), std::move(where));
}

void DwhSimplifyLog::LevelLog(int level, int duration, int wave, std::string difficulty, LevelStatus status) {
  // The level is the caller's own here, so the stored highest level is not consulted.
  DwhLogCache::Instance(sdk_).LevelLog(level, duration, wave, std::move(difficulty), status);
}

void DwhSimplifyLog::LevelLog(int level, TimeSpan duration, int wave, std::string difficulty, LevelStatus status) {
  DwhLogCache::Instance(sdk_).LevelLog(level, duration, wave, std::move(difficulty), status);
}

void DwhSimplifyLog::PropertyLog(std::string name, std::string value, int priority) {
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.PropertyLog(MaxLevel(), std::move(name), std::move(value), priority);
}

void DwhSimplifyLog::ResourceLog(FlowType flowType, std::string itemType, std::string itemId, std::string currency,
                                 int64_t amount) {
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.ResourceLog(MaxLevel(), flowType, std::move(itemType), std::move(itemId), std::move(currency), amount);
}

void DwhSimplifyLog::SessionLog(int sessionSeconds, std::string gameMode) {
  // The highest level is read now and travels with the held call, so a level reached before the
  // replay does not change it.
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.SessionLog(MaxLevel(), sessionSeconds, std::move(gameMode));
}

void DwhSimplifyLog::SessionLog(TimeSpan session, std::string gameMode) {
  DwhLogCache& cache = DwhLogCache::Instance(sdk_);
  cache.SessionLog(MaxLevel(), session, std::move(gameMode));
}

}  // namespace publisher_sdk
