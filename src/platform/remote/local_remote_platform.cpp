/*
 * Runs push messaging and the dependency check of a local platform without a real service behind
 * them. Raised events and check results go through one shared reply queue, which holds each back
 * for the latency set on the knobs. The platform owns that queue and the task context, and its
 * services borrow them, so both are built before the services.
 */
#include "platform/remote/local_remote_platform.h"

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace remote {

LocalMessaging::LocalMessaging(engine::Engine& engine, device::ReplyQueue& replies)
    : engine_(engine), replies_(replies) {}

bool LocalMessaging::IsOffline() { return knobs_.offline() || !device::Device::Of(engine_).isOnline(); }

void LocalMessaging::RaiseTokenReceived(std::string token) {
  if (IsOffline()) {
    engine::Log::Info("Push: offline, the registration token is not delivered");
    return;
  }
  // Being offline is tested only when the event is raised; going offline during the latency does
  // not stop a delivery already queued.
  replies_.After(knobs_.latency(), [this, token = std::move(token)] { tokenReceived_.OnNext(token); });
}

void LocalMessaging::RaiseMessageReceived(PushMessage message) {
  if (IsOffline()) {
    engine::Log::Info("Push: offline, the message is lost");
    return;
  }
  replies_.After(knobs_.latency(), [this, message = std::move(message)] { messageReceived_.OnNext(message); });
}

LocalRemotePlatform::LocalRemotePlatform(engine::Engine& engine)
    : replies_(engine.scheduler()),
      context_(std::make_shared<TaskContext>(engine.scheduler())),
      config_(std::make_unique<LocalRemoteConfig>(engine, context_, replies_)),
      analytics_(std::make_unique<LocalAnalytics>(engine)),
      messaging_(std::make_unique<LocalMessaging>(engine, replies_)) {}

LocalRemotePlatform::~LocalRemotePlatform() {
  // The task thread may be inside a continuation that calls the services:
  // let it finish before they go.
  context_->Shutdown();
}

LocalRemotePlatform& LocalRemotePlatform::InstallOn(engine::Engine& engine) {
  auto platform = std::make_unique<LocalRemotePlatform>(engine);
  // Taken before the move empties the pointer; it stays valid until another platform is installed.
  LocalRemotePlatform& ref = *platform;
  Install(engine, std::move(platform));
  return ref;
}

Task<DependencyStatus> LocalRemotePlatform::CheckAndFixDependenciesAsync() {
  TaskSource<DependencyStatus> source(context_);
  // The copied source shares its outcome with the returned task. Status and failure are read when
  // the reply runs, so changes made during the latency still count.
  replies_.After(knobs_.latency(), [this, source]() mutable {
    if (auto failure = knobs_.TakeNextFailure()) {
      source.SetError(failure->message);
    } else {
      source.SetResult(dependencyStatus_);
    }
  });
  return source.task();
}

}  // namespace remote
