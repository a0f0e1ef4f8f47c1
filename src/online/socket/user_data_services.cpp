/*
 * Keeps two counters and two keyed queues over the engine's preference store. The counters are
 * read from and written to the store directly, while each queue is parsed on first access and then
 * lives in memory, where callers can edit it through the returned reference. SaveCachedData writes
 * the private queue back when its change flag is set.
 */
#include "online/socket/user_data_services.h"

#include <cstdint>
#include <exception>

#include "online/n_socket.h"
#include "online/socket/json_fields.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/timing/scheduler.h"

namespace online {

namespace {

engine::Prefs& Store() { return engine::Engine::Current().prefs(); }

// A stored queue read entry by entry, or nothing when the stored text is
// no JSON object of objects.
template <typename Entry, typename ReadEntry>
std::optional<std::map<std::string, Entry>> StoredQueue(std::string_view key, ReadEntry readEntry) {
  const std::string text = Store().GetString(key, "");
  if (text.empty()) return std::nullopt;
  // Parses without exceptions: malformed text comes back as a discarded value, which the next test
  // turns into "nothing".
  engine::OrderedJson json = engine::OrderedJson::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  std::map<std::string, Entry> queue;
  for (const auto& [entryKey, value] : json.items()) {
    // One entry that is no object rejects the whole queue, including the entries already read.
    if (!value.is_object()) return std::nullopt;
    queue.emplace(entryKey, readEntry(value));
  }
  return queue;
}

// Calls `action` once after the frame of a burst of signals.
engine::Subscription ThinnedPerFrame(engine::Subject<engine::Unit>& signal, engine::Engine& engine,
                                     std::function<void()> action) {
  // Shared by the handler and the scheduled call, which runs after this function has returned.
  auto pending = std::make_shared<bool>(false);
  return signal.Subscribe([&engine, pending, action](const engine::Unit&) {
    if (*pending) return;
    *pending = true;
    // Three signals before this call runs give one action. The flag drops before the action, so a
    // signal raised inside the action schedules a further call.
    engine.scheduler().After(0, [pending, action] {
      *pending = false;
      action();
    }, engine::TimeKind::kReal);
  });
}

}  // namespace

UserDataServices::UserDataServices(engine::Engine& engine) : engine_(engine) {}

UserDataServices& UserDataServices::Instance() { return engine::Engine::Current().Extension<UserDataServices>(); }

void UserDataServices::Init() {
  // Both handlers stand for an upload this build does not carry.
  subscriptions_.Add(ThinnedPerFrame(OnDataChange, engine_, [] {}));
  subscriptions_.Add(ThinnedPerFrame(OnStreamEventChange, engine_, [] {}));
}

int UserDataServices::DataChangeCount() { return Store().GetInt(kDataChangeCountKey, 0); }

void UserDataServices::SetDataChangeCount(int value) {
  Store().SetInt(kDataChangeCountKey, value);
  Store().Save();
}

int UserDataServices::DataEventCount() { return Store().GetInt(kDataEventCountKey, 0); }

void UserDataServices::SetDataEventCount(int value) {
  Store().SetInt(kDataEventCountKey, value);
  Store().Save();
}

std::map<std::string, EventStreamData>& UserDataServices::Event_queue() {
  if (!event_queue_) {
    // An unreadable text becomes an empty map that is cached like any other, so the store is not
    // parsed again on the next access.
    event_queue_ = StoredQueue<EventStreamData>(EVENT_STREAM_CACHED, [](const engine::OrderedJson& value) {
                     EventStreamData event;
                     event.Event_Name = ReadText(value, "Event_Name");
                     // Data that is missing or no object leaves the default empty object; the
                     // event itself is still kept.
                     if (auto data = value.find("Data"); data != value.end() && data->is_object()) event.Data = *data;
                     return event;
                   }).value_or(std::map<std::string, EventStreamData>{});
  }
  return *event_queue_;
}

// Replaces the cached map, so references to its earlier entries are no longer valid. When called
// before the first read, the stored text is not loaded at all.
void UserDataServices::SetEvent_queue(std::map<std::string, EventStreamData> queue) { event_queue_ = std::move(queue); }

std::map<std::string, DataField>& UserDataServices::PrivateDataQueueNew() {
  if (!privateDataQueue_new_) {
    privateDataQueue_new_ = StoredQueue<DataField>(PRIVATE_DATAQUEUE_NEW, [](const engine::OrderedJson& value) {
                              return DataField{ReadText(value, "Key"), ReadAny(value, "Val")};
                            }).value_or(std::map<std::string, DataField>{});
  }
  return *privateDataQueue_new_;
}

// Does not set private_change_: once a save has succeeded, MarkPrivateChanged must be called too
// before SaveCachedData writes the new content.
void UserDataServices::SetPrivateDataQueueNew(std::map<std::string, DataField> queue) {
  privateDataQueue_new_ = std::move(queue);
}

void UserDataServices::SaveCachedData() {
  // The flag starts true, so the first call writes even without an edit; with an empty queue that
  // write is "{}".
  if (!private_change_) return;
  try {
    engine::OrderedJson json = engine::OrderedJson::object();
    for (const auto& [key, field] : PrivateDataQueueNew()) json[key] = field.ToJson();
    Store().SetString(PRIVATE_DATAQUEUE_NEW, json.dump());
    Store().Save();
    // Cleared only after the save. If something throws, such as dump() on text that is not valid
    // UTF-8, the flag stays set and the next call tries again.
    private_change_ = false;
  } catch (const std::exception& failure) {
    engine::Log::Error(std::string("Save Error") + failure.what());
  }
}

bool UserDataServices::NonternetConnection() { return !NSocket::IntenetAvaiable(); }

// Matches exact types: bool, short and the unsigned types give false. A long double counts here as
// the decimal and is therefore absent from IsNumericFloat.
bool UserDataServices::IsInteger(std::type_index type) {
  return type == typeid(int32_t) || type == typeid(int64_t) || type == typeid(std::optional<int32_t>) ||
         type == typeid(std::optional<int64_t>) || type == typeid(long double) ||
         type == typeid(std::optional<long double>);
}

bool UserDataServices::IsNumericFloat(std::type_index type) {
  return type == typeid(float) || type == typeid(double) || type == typeid(std::optional<float>) ||
         type == typeid(std::optional<double>);
}

}  // namespace online
