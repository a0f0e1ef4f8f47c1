#include "services/ads_analytics/dwh_log.h"

#include <stdexcept>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ads_analytics {

// Each engine's logger.
struct DWHLogSlot {
  explicit DWHLogSlot(engine::Engine&) {}
  DWHLog logger;
};

DWHLog& DWHLog::Log() { return engine::Engine::Current().Extension<DWHLogSlot>().logger; }

void DWHLog::SessionLog(int maxPassedLevel, int seconds, std::string mode) {
  if (maxPassedLevel < 0) {
    throw std::invalid_argument(engine::Log::Line("Session log: level ", maxPassedLevel, " is below 0"));
  }
  if (seconds < 0) throw std::invalid_argument(engine::Log::Line("Session log: ", seconds, " s is below 0"));
  if (mode.size() < kMinTextLength || mode.size() > kMaxTextLength) {
    throw std::invalid_argument(engine::Log::Line("Session log: mode \"", mode, "\" is not 2 to 20 characters"));
  }
  engine::Log::Info(engine::Log::Line("Session log: level ", maxPassedLevel, ", ", seconds, " s, ", mode));
  queued_.push_back(Message{"session", maxPassedLevel, seconds, std::move(mode)});
}

}  // namespace ads_analytics
