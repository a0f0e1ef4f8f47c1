#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "online/socket/messages.h"
#include "platform/engine/reactive/reactive.h"

namespace engine {
class Engine;
}

namespace online {

// One event waiting in the event queue.
struct EventStreamData {
  NText Event_Name;
  engine::OrderedJson Data = engine::OrderedJson::object();
};

// The socket client's user-data service: two counters and two queues in the
// preference store, and the hooks through which the client reports what the
// server pushed. The upload and merge behind those hooks is not carried, so
// they do nothing. One per engine.
class UserDataServices {
 public:
  static constexpr std::string_view PRIVATE_DATAQUEUE_NEW = "PRIVATE_DATAQUEUE_V1";
  static constexpr std::string_view EVENT_STREAM_CACHED = "EVENT_STREAM_CACHED";
  static constexpr std::string_view kDataChangeCountKey = "DATA_CHANGE_COUNT";
  static constexpr std::string_view kDataEventCountKey = "DATA_EVENT_COUNT";

  explicit UserDataServices(engine::Engine& engine);
  static UserDataServices& Instance();

  // Listens to both signals, a burst within one frame giving one call after it.
  void Init();

  static int DataChangeCount();
  static void SetDataChangeCount(int value);
  static int DataEventCount();
  static void SetDataEventCount(int value);

  // Loaded from the store on first use; a stored text that is no JSON of the
  // queue's shape reads as an empty queue and stays stored until a write.
  std::map<std::string, EventStreamData>& Event_queue();
  void SetEvent_queue(std::map<std::string, EventStreamData> queue);
  std::map<std::string, DataField>& PrivateDataQueueNew();
  void SetPrivateDataQueueNew(std::map<std::string, DataField> queue);
  // Marks the private queue as changed, for the next SaveCachedData.
  void MarkPrivateChanged() { private_change_ = true; }
  // Writes the private queue when it changed since the last write (and once
  // after start).
  void SaveCachedData();

  static bool NonternetConnection();
  // Whether `type` (or the type a std::optional wraps) is a 32- or 64-bit
  // integer or a decimal.
  static bool IsInteger(std::type_index type);
  // The same for single and double floating point.
  static bool IsNumericFloat(std::type_index type);

  void UploadPrivateData() {}
  void ClearPrivateQueue(std::string_view location) { (void)location; }
  void HandlePrivateData(const engine::OrderedJson& data, const std::vector<std::string>& listKey, int dataVersion,
                         std::string_view location) {
    (void)data, (void)listKey, (void)dataVersion, (void)location;
  }
  void HandleDataChanged(const NText& message, const engine::OrderedJson& data, const std::vector<std::string>& listKey,
                         int dataVersion, std::string_view location) {
    (void)message, (void)data, (void)listKey, (void)dataVersion, (void)location;
  }
  void AllowUpload(bool allow, std::string_view location) { (void)allow, (void)location; }

  std::string ReasonUpdateData;
  engine::Subject<engine::Unit> OnDataChange;
  engine::Subject<engine::Unit> OnStreamEventChange;

 private:
  engine::Engine& engine_;
  std::optional<std::map<std::string, DataField>> privateDataQueue_new_;
  bool private_change_ = true;
  std::optional<std::map<std::string, EventStreamData>> event_queue_;
  engine::SubscriptionBag subscriptions_;
};

}  // namespace online
