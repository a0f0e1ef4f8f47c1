#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/publisher_sdk/core/vantrel_main.h"
#include "services/publisher_sdk/core/vantrel_time_utils.h"
#include "services/publisher_sdk/dwh/data_wrapper.h"
#include "services/publisher_sdk/dwh/dwh_types.h"
#include "services/publisher_sdk/threads/limit_queue.h"

namespace engine {
class Engine;
}

namespace publisher_sdk {

class DwhMessage;
class VantrelData;
class VantrelSdk;

// The data-warehouse logger's operations, one per event. A message that
// fails its checks is logged (see each implementation), never thrown;
// anything else that fails propagates.
class ILog {
 public:
  virtual ~ILog() = default;
  virtual void ActionLog(std::string from, std::string to, int time, int priority) = 0;
  virtual void ActionLog(std::string from, std::string to, TimeSpan time, int priority) = 0;
  virtual void AdsLog(int level, AdType type, std::string adWhere) = 0;
  virtual void FunnelLog(int level, std::string funnelName, std::string action, int step) = 0;
  virtual void InAppLog(int level, std::string productId, std::string currencyCode, std::string price,
                        std::string transactionId, std::string purchaseToken, std::string where) = 0;
  virtual void LevelLog(int level, int duration, int wave, std::string difficulty, LevelStatus status) = 0;
  virtual void LevelLog(int level, TimeSpan duration, int wave, std::string difficulty, LevelStatus status) = 0;
  // The level is not sent.
  virtual void PropertyLog(int level, std::string name, std::string value, int priority) = 0;
  virtual void ResourceLog(int level, FlowType flowType, std::string itemType, std::string itemId,
                           std::string currency, int64_t amount) = 0;
  virtual void SessionLog(int level, int sessionSeconds, std::string gameMode) = 0;
  virtual void SessionLog(int sessionSeconds, std::string gameMode) = 0;
  virtual void SessionLog(int level, TimeSpan session, std::string gameMode) = 0;
  virtual void SessionLog(TimeSpan session, std::string gameMode) = 0;
};

// The SDK's data-warehouse logger, one per SDK. Each operation builds a
// message, wraps it and queues it: resource messages on the no-waiting queue
// (sent once, lost when that fails), every other kind on the waiting queue.
// A flush job on a worker posts the queues one message at a time, 200 ms
// apart on the waiting queue; a waiting message that fails is not sent
// again in this run, and three failures in a row end the flush.
//
// The waiting queue lives on the device: every change of it reaches the
// store file (through the store's one writer, off the calling thread), so a
// run that is killed leaves what still waited, and the next run sends it (at
// least once: one being sent when the process died goes again). At a stop
// it moves to "Request_Queue", as the warehouse protocol has it, and comes
// back at the continue.
//
// Any thread.
class DWHLog final : public ILog {
 public:
  static constexpr const char* CachedRequestList = "Request_Queue";
  // What waits in memory, as last written.
  static constexpr const char* kWaitingRequestList = "Request_Queue_Waiting";
  static constexpr int kQueueLimit = 100;
  static constexpr int64_t kStepMillis = 200;
  static constexpr int kFailuresEndingAFlush = 3;
  static constexpr const char* kClassTag = "DWHLog";

  // The logger of the current engine's SDK, as the game reaches it: warns
  // when the SDK's start-up has not completed, and starts a flush unless one
  // is under way.
  static ILog& Log();
  static ILog& Log(engine::Engine& engine);

  // Reloads what waited in the last run and registers the stop and continue
  // actions. Made by the SDK on first use.
  explicit DWHLog(VantrelSdk& sdk);
  DWHLog(const DWHLog&) = delete;
  DWHLog& operator=(const DWHLog&) = delete;

  // DWHLog.Log for this SDK.
  ILog& Access();

  // ILog. Check failures of action, ad and resource messages are logged as
  // errors, the others' as warnings.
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

  // The SDK's own retention report (always an error when its check fails).
  void RetentionLog(int day, VantrelDateTime localDate);

  // Starts a flush job unless the app is stopped, no warehouse address is
  // set, or one is queued or running.
  void Flush();
  bool Flushing() const { return flushing_.load(std::memory_order_acquire); }

  // The stop action (priority 2): the waiting queue, with the message being
  // sent, goes to "Request_Queue" and is emptied.
  void SaveRequest();
  // The continue action (priority 0): "Request_Queue" is queued again and
  // deleted.
  void LoadRequests();

  // Copies of the queues in order; the waiting one starts with the message
  // being sent, if any.
  std::vector<DataWrapper> WaitingQueue() const;
  std::vector<DataWrapper> NoWaitingQueue() const { return noWaiting_.ToListInstance(); }

 private:
  enum class Queue { kWaiting, kNoWaiting };
  enum class CheckFailure { kError, kWarning };

  template <typename Make>
  void QueueMessage(Queue queue, CheckFailure level, Make make);
  void EnqueueWaiting(DataWrapper wrapper);
  // Reads a stored list into the waiting queue and deletes the key; the
  // number queued.
  int Reload(const char* key);
  void WaitingChanged();
  // The store's writer asks for the waiting list before each snapshot.
  void WriteWaitingList(VantrelData& store);
  std::vector<DataWrapper> StoredListLocked() const;

  void RunFlush();
  void FlushWaiting();
  void FlushNoWaiting();

  VantrelSdk& sdk_;
  std::atomic<bool> flushing_{false};
  // Messages queued so far: a flush that saw fewer starts another.
  std::atomic<uint64_t> enqueued_{0};
  std::atomic<bool> waitingDirty_{false};
  std::atomic<bool> toldNoAddress_{false};

  // The waiting queue and the message the flush is sending. One lock for
  // all three, so that a stop stores each waiting message exactly once.
  mutable std::mutex waitingMutex_;
  std::deque<DataWrapper> waiting_;
  std::optional<DataWrapper> inFlight_;
  // The message being sent went to "Request_Queue" at a stop meanwhile.
  bool inFlightStored_ = false;

  LimitQueue<DataWrapper> noWaiting_{kQueueLimit};
};

// Start-up module of priority 100 (worker): the logger exists from then on
// (it is made already when the module is).
class DWHLogModule final : public IVantrelInit {
 public:
  explicit DWHLogModule(VantrelSdk& sdk);
  void Init() override;
  int GetPriority() override { return 100; }
  bool InitInMainThread() override { return false; }

 private:
  VantrelSdk& sdk_;
};

// What the SDK's own counters log through: each call first reaches the
// logger as the game does (which warns before the start-up completed and
// starts a flush), then queues its message; a failed check is an error.
class InternalLogManager {
 public:
  explicit InternalLogManager(VantrelSdk& sdk) : sdk_(sdk) {}
  virtual ~InternalLogManager() = default;

  void RetentionLog(int day, VantrelDateTime localDate);
  void RetentionLog(int64_t day, VantrelDateTime localDate);
  void ResourceLog(int level, FlowType flowType, std::string itemType, std::string itemId, std::string currency,
                   int64_t amount);

 protected:
  VantrelSdk& sdk_;
};

}  // namespace publisher_sdk
