#pragma once

#include <string_view>

#include "platform/engine/reactive/reactive.h"
#include "platform/remote/remote_platform.h"
#include "shell/startup/context.h"
#include "shell/core/singleton_class.h"

namespace shell {

// A service that the start-up hook registers and starts before the first scene.
class IService {
 public:
  virtual ~IService() = default;
  virtual void Init() = 0;
};

// Connectivity and the start of the remote platform (analytics, push
// messages, remote configuration), registered before the first scene.
//
// Init polls the device's reachability once a second, on real time. The
// first sample that reads online (and only that one) runs the platform's
// dependency check; when every dependency is there the platform is started
// on the main thread (push handlers, remote configuration, analytics, the
// retention counters) and the remote configuration fetched. The whole chain,
// counted from the start of the process, has 60 seconds: when they run out,
// or when any step fails, the chain stops for good, so a device that first
// comes online later runs this whole session without the platform.
//
// The state of a run belongs to the running engine; the instance itself only
// forwards to it. Main thread only.
class GameServices : public SingletonClass<GameServices>, public IService {
 public:
  static constexpr double kPollSeconds = 1;
  static constexpr double kPlatformTimeoutSeconds = 60;

  // Where the platform start stands.
  enum class PlatformStart { kWaitingForNetwork, kCheckingDependencies, kFetching, kDone, kFailed, kTimedOut };

  void Init() override;

  // The platform reports any reachability (mobile data or local network).
  static bool IntenetAvaiable();

  // The status the dependency check returned; UnavailableOther until then.
  remote::DependencyStatus dependencyStatus() const;
  PlatformStart platformStart() const;

  // Main thread, once the dependency check passed.
  void InitializeFirebase();

  // With the remote "load_avatar_by_id" (true) on and a social id, stores the
  // id's picture address as the profile's avatar link; then, when a link is
  // stored, loads it into MyAvatar (failures leave it as it was) and posts
  // LOAD_AVATAR_SUCCESS.
  void LoadMyAvatar(std::string_view socialId);
  // The player's avatar picture.
  static engine::ReactiveValue<Texture>& MyAvatar();
  static Texture defaultAvatar() { return Texture{nullptr, "avatar"}; }

  // The flag picture of the player's country, loaded once from the remote
  // "flag_url" template; the built-in "flag" while none is held.
  void LoadMyFlag();
  static Texture MyFlag();
};

}  // namespace shell
