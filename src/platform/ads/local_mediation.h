#pragma once

#include <optional>
#include <string>

#include "platform/ads/mediation.h"
#include "platform/device/reply_queue.h"
#include "platform/device/service_knobs.h"

namespace ads {

// The mediation of a local run: it serves no ads yet and only starts. The
// app key is a build setting and never reaches the log.
//
// Offline (the knob or the device) or with a failure set, the start fails:
// a warning is logged, `initialized` never runs and a later Init may try
// again. Otherwise `initialized` runs after the latency.
class LocalMediation final : public Mediation {
 public:
  explicit LocalMediation(engine::Engine& engine);

  static LocalMediation& InstallOn(engine::Engine& engine);

  void Init(std::string appKey, bool consent, std::function<void()> initialized) override;
  bool isInitialized() const override { return state_ == State::kReady; }

  device::ServiceKnobs& knobs() { return knobs_; }
  // What the last Init passed.
  const std::string& appKey() const { return appKey_; }
  std::optional<bool> consent() const { return consent_; }
  int initCalls() const { return initCalls_; }

 private:
  enum class State { kIdle, kStarting, kReady };

  engine::Engine& engine_;
  device::ReplyQueue replies_;
  device::ServiceKnobs knobs_;
  State state_ = State::kIdle;
  std::string appKey_;
  std::optional<bool> consent_;
  int initCalls_ = 0;
};

}  // namespace ads
