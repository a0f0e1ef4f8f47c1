#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/threads/limit_queue.h"

namespace publisher_sdk {

class VantrelSdk;

// Log calls held back until the SDK's start-up has completed, so that their
// messages are built with the complete header. Each operation records the
// call (nothing is checked or sent then); the calls are replayed, oldest
// first, against the logger at the next access to the cache after the
// start-up and at every stop (priority 1, before the logger stores its
// queue). At most 101 calls wait, the oldest dropped first; they live in
// memory only. One per SDK; any thread.
class DwhLogCache final : public ILog {
 public:
  static constexpr int kLimit = 100;
  static constexpr const char* kClassTag = "DwhLogCache";

  using HeldCall = std::function<void(ILog&)>;

  // The cache of the SDK, made on first use; replays what is held back.
  static DwhLogCache& Instance(VantrelSdk& sdk);
  static DwhLogCache& Instance();

  explicit DwhLogCache(VantrelSdk& sdk);

  // Replays the held-back calls once the start-up has completed. A call
  // that throws is logged and the replay goes on.
  void Flush();
  int heldCount() const { return LogRequests.Count(); }

  // Records `call` under the operation's name with its arguments (for the
  // log line; enumerations as their numbers).
  void Hold(std::string operation, engine::Json arguments, HeldCall call);

  void ActionLog(std::string from, std::string to, int time, int priority) override;
  void ActionLog(std::string from, std::string to, TimeSpan time, int priority) override;
  void AdsLog(int level, AdType type, std::string adWhere) override;
  void FunnelLog(int level, std::string funnelName, std::string action, int step) override;
  void InAppLog(int level, std::string productId, std::string currencyCode, std::string price,
                std::string transactionId, std::string purchaseToken, std::string where) override;
  void LevelLog(int level, int duration, int wave, std::string difficulty, LevelStatus status) override;
  void LevelLog(int level, TimeSpan duration, int wave, std::string difficulty, LevelStatus status) override;
  void PropertyLog(int level, std::string name, std::string value, int priority) override;
  void ResourceLog(int level, FlowType flowType, std::string itemType, std::string itemId, std::string currency,
                   int64_t amount) override;
  void SessionLog(int level, int sessionSeconds, std::string gameMode) override;
  void SessionLog(int sessionSeconds, std::string gameMode) override;
  void SessionLog(int level, TimeSpan session, std::string gameMode) override;
  void SessionLog(TimeSpan session, std::string gameMode) override;

 private:
  VantrelSdk& sdk_;
  LimitQueue<HeldCall> LogRequests{kLimit};
  // Replays from a worker and from the stop keep their order.
  std::mutex replayMutex_;
};

// The logger's operations without the highest-level argument, which comes
// from the stored highest level; they go through the held-back calls. No
// part of the game uses it. Any thread.
class DwhSimplifyLog {
 public:
  explicit DwhSimplifyLog(VantrelSdk& sdk) : sdk_(sdk) {}

  void ActionLog(std::string from, std::string to, int time, int priority);
  void ActionLog(std::string from, std::string to, TimeSpan time, int priority);
  void AdsLog(AdType type, std::string adWhere);
  void FunnelLog(std::string funnelName, std::string action, int step);
  void InAppLog(std::string productId, std::string currencyCode, std::string price, std::string transactionId,
                std::string purchaseToken, std::string where);
  void LevelLog(int level, int duration, int wave, std::string difficulty, LevelStatus status);
  void LevelLog(int level, TimeSpan duration, int wave, std::string difficulty, LevelStatus status);
  void PropertyLog(std::string name, std::string value, int priority);
  void ResourceLog(FlowType flowType, std::string itemType, std::string itemId, std::string currency,
                   int64_t amount);
  void SessionLog(int sessionSeconds, std::string gameMode);
  void SessionLog(TimeSpan session, std::string gameMode);

 private:
  int MaxLevel() const;

  VantrelSdk& sdk_;
};

}  // namespace publisher_sdk
