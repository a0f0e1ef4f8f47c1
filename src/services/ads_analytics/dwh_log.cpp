/*
 * Checks session and resource messages, writes them to the log and appends them to an in-memory
 * queue owned by the current engine's logger. Both methods check first and queue last, so a
 * rejected message leaves the queue as it was. They differ in how they refuse: SessionLog throws,
 * while ResourceLog logs a warning and returns false.
 */
#include "services/ads_analytics/dwh_log.h"

#include <stdexcept>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ads_analytics {

// Each engine's logger.
struct DWHLogSlot {
  // DWHLog's constructor is private and this struct is its friend, so loggers are made here, as
  // part of an engine extension, and callers share the one that Log returns.
  explicit DWHLogSlot(engine::Engine&) {}
  DWHLog logger;
};

DWHLog& DWHLog::Log() { return engine::Engine::Current().Extension<DWHLogSlot>().logger; }

void DWHLog::SessionLog(int maxPassedLevel, int seconds, std::string mode) {
  if (maxPassedLevel < 0) {
    throw std::invalid_argument(engine::Log::Line("Session log: level ", maxPassedLevel, " is below 0"));
  }
  if (seconds < 0) throw std::invalid_argument(engine::Log::Line("Session log: ", seconds, " s is below 0"));
  // Both limits are allowed, so lengths 2 and 20 pass. size() counts chars, so a character stored
  // in several bytes counts more than once.
  if (mode.size() < kMinTextLength || mode.size() > kMaxTextLength) {
    throw std::invalid_argument(engine::Log::Line("Session log: mode \"", mode, "\" is not 2 to 20 characters"));
  }
  engine::Log::Info(engine::Log::Line("Session log: level ", maxPassedLevel, ", ", seconds, " s, ", mode));
  Message message;
  message.kind = "session";
  message.maxPassedLevel = maxPassedLevel;
  message.seconds = seconds;
  // Moved after the log line above, which still needs the text. The resource fields of the message
  // keep their defaults, so readers have to go by `kind`.
  message.mode = std::move(mode);
  queued_.push_back(std::move(message));
}

bool DWHLog::ResourceLog(int maxPassedLevel, FlowType flow, std::string itemType, std::string itemId,
                         std::string currency, int64_t amount) {
  const auto within = [](const std::string& text, size_t most) {
    return text.size() >= kMinTextLength && text.size() <= most;
  };
  // Doubles as the verdict: empty means accepted. The checks form one chain, so the log names the
  // first problem found, in the order type, id, currency, amount.
  std::string problem;
  if (!within(itemType, kMaxTextLength)) {
    problem = "item type \"" + itemType + "\" is not 2 to 20 characters";
  } else if (!within(itemId, kMaxItemIdLength)) {
    problem = "item id \"" + itemId + "\" is not 2 to 50 characters";
  } else if (!within(currency, kMaxTextLength)) {
    // Amounts are positive in both directions, as the flow says whether they came in or went out.
    // Spending 50 coins is Sink with 50; -50 is rejected.
    problem = "currency \"" + currency + "\" is not 2 to 20 characters";
  } else if (amount <= 0) {
    problem = engine::Log::Line("amount ", amount, " is not above 0");
  }
  if (!problem.empty()) {
    engine::Log::Warning("Resource log rejected: " + problem);
    return false;
  }
  engine::Log::Info(engine::Log::Line("Resource log: level ", maxPassedLevel, ", ",
                                      flow == FlowType::Source ? "source " : "sink ", amount, " ", currency, " (",
                                      itemType, "/", itemId, ")"));
  Message message;
  message.kind = "resource";
  message.maxPassedLevel = maxPassedLevel;
  message.flow = flow;
  // The texts are moved last, since both the warning and the log line read them.
  message.itemType = std::move(itemType);
  message.itemId = std::move(itemId);
  message.currency = std::move(currency);
  message.amount = amount;
  queued_.push_back(std::move(message));
  return true;
}

}  // namespace ads_analytics
