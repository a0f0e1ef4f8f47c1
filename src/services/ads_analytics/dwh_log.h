#pragma once

#include <string>
#include <vector>

namespace ads_analytics {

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
  };

  // Game modes are short identifiers, as the warehouse's schema takes them.
  static constexpr size_t kMinTextLength = 2;
  static constexpr size_t kMaxTextLength = 20;

  // The running engine's logger, made on first use.
  static DWHLog& Log();

  // One play session of `seconds` in `mode` ("gameplay"). A message that
  // cannot be built (a negative level or duration, a mode outside 2 to 20
  // characters) throws std::invalid_argument and queues nothing; callers
  // catch it and log its text.
  void SessionLog(int maxPassedLevel, int seconds, std::string mode);

  const std::vector<Message>& queued() const { return queued_; }
  // Forgets the queue (tests, and the sender once it has delivered).
  void Clear() { queued_.clear(); }

 private:
  friend struct DWHLogSlot;
  DWHLog() = default;

  std::vector<Message> queued_;
};

}  // namespace ads_analytics
