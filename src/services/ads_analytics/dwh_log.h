#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ads_analytics {

// Whether a resource entered the player's hands or left them.
enum class FlowType : int { Source = 0, Sink = 1 };

// The publisher's data-warehouse logger. For now it builds and checks each
// message and keeps it in a queue in memory; sending the queue to the
// warehouse with its workers comes with the publisher SDK. Main thread only.
class DWHLog {
 public:
  // One queued message: its kind ("session"), the player's best level and
  // the kind's own values.
  struct Message {
    std::string kind;
    int maxPassedLevel = 0;
    int seconds = 0;
    std::string mode;
    // A resource message's own values.
    FlowType flow = FlowType::Source;
    std::string itemType;
    std::string itemId;
    std::string currency;
    int64_t amount = 0;
  };

  // Game modes are short identifiers, as the warehouse's schema takes them.
  static constexpr size_t kMinTextLength = 2;
  static constexpr size_t kMaxTextLength = 20;
  static constexpr size_t kMaxItemIdLength = 50;

  // The running engine's logger, made on first use.
  static DWHLog& Log();

  // One play session of `seconds` in `mode` ("gameplay"). A message that
  // cannot be built (a negative level or duration, a mode outside 2 to 20
  // characters) throws std::invalid_argument and queues nothing; callers
  // catch it and log its text.
  void SessionLog(int maxPassedLevel, int seconds, std::string mode);
  // A resource that came in (Source) or went out (Sink): its kind and id
  // ("gift", "gift_pack"), the currency ("coin") and how much. A message
  // the warehouse would refuse (type or currency outside 2 to 20
  // characters, id outside 2 to 50, an amount of 0 or less) is not queued;
  // the log says why and the result is false.
  bool ResourceLog(int maxPassedLevel, FlowType flow, std::string itemType, std::string itemId, std::string currency,
                   int64_t amount);

  const std::vector<Message>& queued() const { return queued_; }
  // Forgets the queue (tests, and the sender once it has delivered).
  void Clear() { queued_.clear(); }

 private:
  friend struct DWHLogSlot;
  DWHLog() = default;

  std::vector<Message> queued_;
};

}  // namespace ads_analytics
