#include "platform/ads/local_mediation.h"

#include "platform/device/device.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace ads {
namespace {

struct MediationSlot {
  explicit MediationSlot(engine::Engine&) {}
  std::unique_ptr<Mediation> mediation;
};

}  // namespace

Mediation& Mediation::Of(engine::Engine& engine) {
  MediationSlot& slot = engine.Extension<MediationSlot>();
  if (!slot.mediation) slot.mediation = std::make_unique<LocalMediation>(engine);
  return *slot.mediation;
}

void Mediation::Install(engine::Engine& engine, std::unique_ptr<Mediation> mediation) {
  engine.Extension<MediationSlot>().mediation = std::move(mediation);
}

LocalMediation::LocalMediation(engine::Engine& engine) : engine_(engine), replies_(engine.scheduler()) {}

LocalMediation& LocalMediation::InstallOn(engine::Engine& engine) {
  auto mediation = std::make_unique<LocalMediation>(engine);
  LocalMediation& ref = *mediation;
  Install(engine, std::move(mediation));
  return ref;
}

void LocalMediation::Init(std::string appKey, bool consent, std::function<void()> initialized) {
  ++initCalls_;
  if (state_ != State::kIdle) {
    engine::Log::Warning("Ad mediation: already started; Init ignored");
    return;
  }
  state_ = State::kStarting;
  appKey_ = std::move(appKey);
  consent_ = consent;
  replies_.After(knobs_.latency(), [this, initialized = std::move(initialized)] {
    std::string failure;
    if (auto scripted = knobs_.TakeNextFailure()) {
      failure = scripted->message;
    } else if (knobs_.offline() || !device::Device::Of(engine_).isOnline()) {
      failure = "the network cannot be reached";
    } else if (appKey_.empty()) {
      failure = "no app key";
    }
    if (!failure.empty()) {
      state_ = State::kIdle;
      engine::Log::Warning("Ad mediation: start failed: " + failure);
      return;
    }
    state_ = State::kReady;
    engine::Log::Info(engine::Log::Line("Ad mediation: started (consent ", consent_.value_or(false) ? "given" : "not given", ")"));
    if (initialized) initialized();
  });
}

}  // namespace ads
