/*
 * Builds messages from log calls, keeps them in two queues and posts them from one background job
 * at a time. An operation goes through QueueMessage into a queue and then to Flush, which hands
 * RunFlush to a worker; RunFlush works on the waiting queue first, then on the other. flushing_
 * admits one job, and enqueued_ tells a finishing job that more has arrived. Locks are taken in
 * one order, the store's first and waitingMutex_ second, so WaitingChanged is called with
 * waitingMutex_ free.
 */
#include "services/publisher_sdk/dwh/dwh_log.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/engine/core/engine.h"
#include "services/publisher_sdk/core/vantrel_exceptions.h"
#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/dwh/dwh_message.h"
#include "services/publisher_sdk/dwh/log_redaction.h"
#include "services/publisher_sdk/net/vantrel_net_utils.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

using WrapperList = std::vector<DataWrapper>;

// An answer that says the message itself is wrong: sending it again, in
// this run or a later one, only gets the same answer.
bool RefusedForGood(const std::exception_ptr& failure) {
  // Rethrowing is the way to learn an exception_ptr's type. A 404 gives true; 408 and 429 may pass
  // with time and 503 is outside the range, so they give false.
  try {
    std::rethrow_exception(failure);
  } catch (const HttpStatusException& e) {
    return e.status() >= 400 && e.status() < 500 && e.status() != 408 && e.status() != 429;
  } catch (...) {
    return false;
  }
}

bool NoAnswer(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpTimeoutException&) {
    return true;
  } catch (const HttpTransportException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ILog& DWHLog::Log() { return Log(engine::Engine::Current()); }

ILog& DWHLog::Log(engine::Engine& engine) { return VantrelSdk::Of(engine).dwhLog().Access(); }

DWHLog::DWHLog(VantrelSdk& sdk) : sdk_(sdk) {
  VantrelData& data = sdk_.data();
  {
    // Held over both reloads, so reading a list, queueing it and deleting its key are one step for
    // other users of the store's lock.
    auto lock = data.Lock();
    // What waited when the last run ended without a stop, then what its
    // last stop stored (the older ones).
    const int reloaded = Reload(kWaitingRequestList) + Reload(CachedRequestList);
    if (reloaded > 0) sdk_.log().Info("Unsent requests Load success : " + std::to_string(reloaded) + " requests");
  }
  data.AddBeforeWrite([this](VantrelData& store) { WriteWaitingList(store); });
  sdk_.host().OnGameStop(kClassTag, 2, [this] { SaveRequest(); });
  sdk_.host().OnGameContinue(kClassTag, 0, [this] { LoadRequests(); });
}

ILog& DWHLog::Access() {
  if (!sdk_.main().InitComplete()) {
    sdk_.log().Warning(
        "Vantrel SDK initialization incomplete, please check the value of VantrelMain.InitComplete before calling!!!");
  }
  Flush();
  return *this;
}

template <typename Make>
void DWHLog::QueueMessage(Queue queue, CheckFailure level, Make make) {
  std::shared_ptr<DwhMessage> message;
  // make builds the message here and not at the caller, so a failed check is caught in one place:
  // it is logged and nothing is queued. Other exceptions go on to the caller.
  try {
    message = make();
  } catch (const DwhMessageException& e) {
    if (level == CheckFailure::kError) {
      sdk_.log().Error(e.what());
    } else {
      sdk_.log().Warning(e.what());
    }
    return;
  }
  DataWrapper wrapper = message->Wrap();
  if (queue == Queue::kWaiting) {
    EnqueueWaiting(std::move(wrapper));
  } else {
    noWaiting_.Enqueue(std::move(wrapper));
    // Counted after the message is in the queue. The other way round, a flush could read the new
    // count, miss the message and see no reason to run again.
    enqueued_.fetch_add(1);
  }
  // A flush that is just ending may have looked at the queue already.
  Flush();
}

void DWHLog::ActionLog(std::string from, std::string to, int time, int priority) {
  // The lambda may move from the arguments it captures by reference, because QueueMessage runs it
  // once and before returning.
  QueueMessage(Queue::kWaiting, CheckFailure::kError, [&] {
    return std::make_shared<DwhActionLog>(sdk_, std::move(from), std::move(to), time, priority);
  });
}

void DWHLog::ActionLog(std::string from, std::string to, TimeSpan time, int priority) {
  ActionLog(std::move(from), std::move(to), WholeSeconds(time), priority);
}

void DWHLog::AdsLog(int level, AdType type, std::string adWhere) {
  QueueMessage(Queue::kWaiting, CheckFailure::kError,
               [&] { return std::make_shared<DwhAdsLog>(sdk_, level, type, std::move(adWhere)); });
}

void DWHLog::FunnelLog(int level, std::string funnelName, std::string action, int step) {
  QueueMessage(Queue::kWaiting, CheckFailure::kWarning, [&] {
    return std::make_shared<DwhFunnelLog>(sdk_, std::move(funnelName), std::move(action), step, level);
  });
}

void DWHLog::InAppLog(int level, std::string productId, std::string currencyCode, std::string price,
                      std::string transactionId, std::string purchaseToken, std::string where) {
  QueueMessage(Queue::kWaiting, CheckFailure::kWarning, [&] {
    return std::make_shared<DwhInAppLog>(sdk_, level, std::move(productId), std::move(currencyCode), std::move(price),
                                         std::move(transactionId), std::move(purchaseToken), std::move(where));
  });
}

void DWHLog::LevelLog(int level, int duration, int wave, std::string difficulty, LevelStatus status) {
  QueueMessage(Queue::kWaiting, CheckFailure::kWarning, [&] {
    return std::make_shared<DwhLevelLog>(sdk_, level, duration, wave, std::move(difficulty), status);
  });
}

void DWHLog::LevelLog(int level, TimeSpan duration, int wave, std::string difficulty, LevelStatus status) {
  LevelLog(level, WholeSeconds(duration), wave, std::move(difficulty), status);
}

void DWHLog::PropertyLog(int, std::string name, std::string value, int priority) {
  QueueMessage(Queue::kWaiting, CheckFailure::kWarning,
               [&] { return std::make_shared<DwhPropertyLog>(sdk_, std::move(name), std::move(value), priority); });
}

void DWHLog::ResourceLog(int level, FlowType flowType, std::string itemType, std::string itemId,
                         std::string currency, int64_t amount) {
  QueueMessage(Queue::kNoWaiting, CheckFailure::kError, [&] {
    return std::make_shared<DwhResourceLog>(sdk_, level, flowType, std::move(itemType), std::move(itemId),
                                            std::move(currency), amount);
  });
}

void DWHLog::SessionLog(int level, int sessionSeconds, std::string gameMode) {
  QueueMessage(Queue::kWaiting, CheckFailure::kWarning,
               [&] { return std::make_shared<DwhSessionLog>(sdk_, level, sessionSeconds, std::move(gameMode)); });
}

void DWHLog::SessionLog(int sessionSeconds, std::string gameMode) {
  SessionLog(0, sessionSeconds, std::move(gameMode));
}

void DWHLog::SessionLog(int level, TimeSpan session, std::string gameMode) {
  SessionLog(level, WholeSeconds(session), std::move(gameMode));
}

void DWHLog::SessionLog(TimeSpan session, std::string gameMode) {
  SessionLog(0, WholeSeconds(session), std::move(gameMode));
}

void DWHLog::RetentionLog(int day, VantrelDateTime localDate) {
  QueueMessage(Queue::kWaiting, CheckFailure::kError,
               [&] { return std::make_shared<DwhRetentionLog>(sdk_, day, localDate); });
}

void DWHLog::EnqueueWaiting(DataWrapper wrapper) {
  {
    std::lock_guard lock(waitingMutex_);
    if (waiting_.size() > static_cast<size_t>(kQueueLimit)) waiting_.pop_front();
    waiting_.push_back(std::move(wrapper));
  }
  enqueued_.fetch_add(1);
  WaitingChanged();
}

int DWHLog::Reload(const char* key) {
  VantrelData& data = sdk_.data();
  int queued = 0;
  data.ComputeIfPresent<WrapperList>(key, [&](WrapperList stored) {
    WrapperList known;
    for (DataWrapper& wrapper : stored) {
      if (wrapper.Kind.empty()) continue;
      wrapper.URL = sdk_.messages().Endpoint(DwhMessages::PathOfKind(wrapper.Kind));
      known.push_back(std::move(wrapper));
    }
    if (known.size() < stored.size()) {
      sdk_.log().Warning(std::to_string(stored.size() - known.size()) +
                         " stored requests name no message kind and are dropped");
    }
    queued = static_cast<int>(known.size());
    std::lock_guard lock(waitingMutex_);
    if (waiting_.size() > static_cast<size_t>(kQueueLimit)) waiting_.pop_front();
    for (DataWrapper& wrapper : known) waiting_.push_back(std::move(wrapper));
  });
  // From here WriteWaitingList keeps these messages on the device; leaving the old key would queue
  // them twice on a later load.
  data.Delete(key);
  // One step is enough for a whole list, since RunFlush tests the count for a difference alone.
  if (queued > 0) enqueued_.fetch_add(1);
  WaitingChanged();
  return queued;
}

void DWHLog::SaveRequest() {
  VantrelData& data = sdk_.data();
  auto dataLock = data.Lock();
  WrapperList stored;
  {
    std::lock_guard lock(waitingMutex_);
    stored = StoredListLocked();
    waiting_.clear();
    // The stored list has a copy of the message being sent. The flag keeps FlushWaiting from
    // queueing it again on failure, and StoredListLocked from listing it twice.
    if (inFlight_) inFlightStored_ = true;
  }
  data.Save<WrapperList>(CachedRequestList, stored);
  sdk_.log().Info("Unsent requests Save success : " + std::to_string(stored.size()) + " requests");
  WaitingChanged();
}

void DWHLog::LoadRequests() {
  VantrelData& data = sdk_.data();
  auto lock = data.Lock();
  const int reloaded = Reload(CachedRequestList);
  if (reloaded > 0) sdk_.log().Info("Unsent requests Load success : " + std::to_string(reloaded) + " requests");
}

std::vector<DataWrapper> DWHLog::StoredListLocked() const {
  WrapperList list;
  list.reserve(waiting_.size() + 1);
  // The caller holds waitingMutex_. The message being sent counts as waiting until its post is
  // settled, so a process that ends during the post does not lose it.
  if (inFlight_ && !inFlightStored_) list.push_back(*inFlight_);
  list.insert(list.end(), waiting_.begin(), waiting_.end());
  return list;
}

std::vector<DataWrapper> DWHLog::WaitingQueue() const {
  std::lock_guard lock(waitingMutex_);
  return StoredListLocked();
}

void DWHLog::WaitingChanged() {
  // Set after the queue has changed and before the write is asked for, so the writer that clears
  // the flag finds the new list.
  waitingDirty_.store(true, std::memory_order_release);
  sdk_.data().SaveDataSoon();
}

void DWHLog::WriteWaitingList(VantrelData& store) {
  // Cleared before the list is read: a change that comes later sets it again and gets its own
  // write. Clearing it afterwards could wipe out that mark.
  if (!waitingDirty_.exchange(false, std::memory_order_acq_rel)) return;
  WrapperList list;
  {
    std::lock_guard lock(waitingMutex_);
    list = StoredListLocked();
  }
  store.Save<WrapperList>(kWaitingRequestList, list);
}

void DWHLog::Flush() {
  // This test and the next come before the exchange, since returning with flushing_ set would
  // block later flushes.
  if (sdk_.host().GameStop()) return;
  if (sdk_.settings().dwhBaseUrl.empty()) {
    if (!toldNoAddress_.exchange(true)) sdk_.log().Info("No data-warehouse address is set: messages wait on the device");
    return;
  }
  // A caller that finds a job queued or running leaves; that job compares the count at its end.
  if (flushing_.exchange(true, std::memory_order_acq_rel)) return;
  sdk_.threads().Execute([this] { RunFlush(); });
}

void DWHLog::RunFlush() {
  // Read before either queue is looked at, so a message that arrives during the job makes a
  // difference below.
  const uint64_t seen = enqueued_.load();
  try {
    FlushWaiting();
    FlushNoWaiting();
  } catch (...) {
    // Without this an escaping exception would leave the flag set and end flushing for the rest of
    // the run. No new flush is started here; that is left to the next call to Flush.
    flushing_.store(false, std::memory_order_release);
    sdk_.changes().Notify();
    throw;
  }
  // Cleared before the count is compared: a message counted later finds the flag down and can
  // start its own flush, one counted earlier is seen below.
  flushing_.store(false, std::memory_order_release);
  sdk_.changes().Notify();
  // Queued while this job ran, possibly after it last looked.
  if (enqueued_.load() != seen) Flush();
}

void DWHLog::FlushWaiting() {
  {
    std::lock_guard lock(waitingMutex_);
    if (!waiting_.empty()) {
      sdk_.log().Info(std::to_string(waiting_.size()) + " requests is waiting in the main execute queue");
    }
  }
  // Counts failures in a row: two failures, a success and another failure leave 1, and the flush
  // goes on.
  int failures = 0;
  while (failures < kFailuresEndingAFlush && sdk_.host().ApplicationRunning()) {
    DataWrapper wrapper;
    {
      std::lock_guard lock(waitingMutex_);
      // Those that failed in this run wait for the next one; when only they
      // are left the pass is over.
      const auto next = std::find_if(waiting_.begin(), waiting_.end(), [](const DataWrapper& w) { return !w.Sent; });
      if (next == waiting_.end()) break;
      // Out of the queue and into inFlight_ under one lock, so a stop finds the message in exactly
      // one place. wrapper is a separate copy, which can be posted and changed without the lock
      // while others read inFlight_.
      inFlight_ = *next;
      inFlightStored_ = false;
      waiting_.erase(next);
      wrapper = *inFlight_;
    }
    std::exception_ptr failure;
    try {
      wrapper.Send(sdk_);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      failures = 0;
      {
        std::lock_guard lock(waitingMutex_);
        inFlight_.reset();
      }
    } else {
      ++failures;
      if (NoAnswer(failure)) {
        sdk_.log().Warning("Sending message to server fail count " + std::to_string(failures));
      } else {
        sdk_.log().Error(FailureForLog(failure));
      }
      // Sets Sent, so the search above passes over this message once it is queued again; a stored
      // copy read back starts afresh.
      wrapper.OnSendFail();
      const bool refused = RefusedForGood(failure);
      if (refused) sdk_.log().Warning("The server refused a " + wrapper.Kind + " message for good: it is dropped");
      std::lock_guard lock(waitingMutex_);
      // A stop meanwhile stored it already.
      if (!inFlightStored_ && !refused && wrapper.IsLegal()) {
        if (waiting_.size() > static_cast<size_t>(kQueueLimit)) waiting_.pop_front();
        waiting_.push_back(std::move(wrapper));
      }
      inFlight_.reset();
    }
    // Done after a success too, so that the stored list loses the message just sent.
    WaitingChanged();
    sdk_.changes().Notify();
    sdk_.clock().Sleep(kStepMillis);
  }
  if (failures >= kFailuresEndingAFlush) sdk_.log().Warning("The connection to server is unstable");
}

void DWHLog::FlushNoWaiting() {
  // One failure does not hold up the rest: it is logged, its message is gone, and the loop goes on
  // until the queue is empty.
  while (std::optional<DataWrapper> wrapper = noWaiting_.Dequeue()) {
    try {
      wrapper->Send(sdk_);
    } catch (...) {
      sdk_.log().Error(FailureForLog(std::current_exception()));
    }
    sdk_.changes().Notify();
  }
}

DWHLogModule::DWHLogModule(VantrelSdk& sdk) : sdk_(sdk) { sdk_.dwhLog(); }

void DWHLogModule::Init() { sdk_.dwhLog(); }

void InternalLogManager::RetentionLog(int day, VantrelDateTime localDate) {
  // Called for its warning and its flush; the ILog it returns has no RetentionLog, so the logger
  // itself is asked next.
  sdk_.dwhLog().Access();
  sdk_.dwhLog().RetentionLog(day, localDate);
}

void InternalLogManager::RetentionLog(int64_t day, VantrelDateTime localDate) {
  // Bounded first, since a plain cast would wrap: 3,000,000,000 becomes 2,147,483,647 and not a
  // negative day.
  const int64_t bounded = std::clamp<int64_t>(day, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  RetentionLog(static_cast<int>(bounded), localDate);
}

void InternalLogManager::ResourceLog(int level, FlowType flowType, std::string itemType, std::string itemId,
                                     std::string currency, int64_t amount) {
  sdk_.dwhLog().Access();
  sdk_.dwhLog().ResourceLog(level, flowType, std::move(itemType), std::move(itemId), std::move(currency), amount);
}

}  // namespace publisher_sdk
