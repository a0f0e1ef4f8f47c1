/*
 * Waits for the device to come online, brings up Firebase, and loads the player's avatar and flag
 * pictures. Init creates a run with two timers: the poll hands over to StartPlatform, which checks
 * dependencies, calls InitializeFirebase and then fetches remote configuration, while the timeout
 * can end the run at whatever step it has reached. Run state and pictures live in an engine
 * extension reached through State(), so the singleton holds none itself. Stop closes a run for
 * good.
 */
#include "shell/startup/game_services.h"

#include <memory>
#include <string>

#include "platform/device/device.h"
#include "platform/device/log_hash.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/timing/scheduler.h"
#include "platform/net/url.h"
#include "shell/remote_config/config.h"
#include "shell/startup/country_code.h"
#include "shell/core/event_dispatcher.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/startup/game_controller.h"
#include "shell/localization/localization.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/startup_hooks.h"
#include "shell/profile/use_profile.h"

namespace shell {
namespace {

using engine::Log;

// One run of the platform start, owned by the engine. Continuations hold it
// weakly: once the chain has stopped (or the engine is gone) they do nothing.
struct PlatformRun {
  GameServices::PlatformStart state = GameServices::PlatformStart::kWaitingForNetwork;
  remote::DependencyStatus dependencyStatus = remote::DependencyStatus::kUnavailableOther;
  engine::TimerHandle poll;
  engine::TimerHandle timeout;
  engine::SubscriptionBag messaging;
  bool stopped = false;

  ~PlatformRun() {
    poll.Cancel();
    timeout.Cancel();
  }
};

// The run is non-null from the start, so dependencyStatus() and platformStart() can dereference it
// before Init has been called; they then read kUnavailableOther and kWaitingForNetwork.
struct GameServicesState {
  explicit GameServicesState(engine::Engine&) {}
  std::shared_ptr<PlatformRun> run = std::make_shared<PlatformRun>();
  engine::ReactiveValue<Texture> myAvatar{GameServices::defaultAvatar()};
  Texture myFlag;
  bool flagRequested = false;
};

GameServicesState& State() { return engine::Engine::Current().Extension<GameServicesState>(); }

// Ends the chain: no later step of it runs.
void Stop(PlatformRun& run, GameServices::PlatformStart state) {
  // Cancelling the timers cannot recall a dependency check or fetch already under way; their
  // continuations find this flag set and return.
  run.stopped = true;
  run.state = state;
  run.poll.Cancel();
  run.timeout.Cancel();
}

void Fail(PlatformRun& run, const std::string& message) {
  Log::Error(Log::Line("Check Firebase dependencies: ", message));
  Stop(run, GameServices::PlatformStart::kFailed);
}

void StartPlatform(const std::shared_ptr<PlatformRun>& run) {
  run->state = GameServices::PlatformStart::kCheckingDependencies;
  engine::Engine& world = engine::Engine::Current();
  std::weak_ptr<PlatformRun> weak = run;
  remote::RemotePlatform::Of(world).CheckAndFixDependenciesAsync().ContinueOnMainThread(
      [weak](const remote::Task<remote::DependencyStatus>& check) {
        auto run = weak.lock();
        if (!run || run->stopped) return;
        // The result is read only after success is established. A faulted check has its own error
        // text logged; a cancelled one gets the fixed message instead.
        if (!check.isCompletedSuccessfully()) {
          Fail(*run, check.isFaulted() ? check.error() : "The dependency check was cancelled.");
          return;
        }
        // Stored before the test, so dependencyStatus() gives the real answer of the check even
        // when the run fails because of it.
        run->dependencyStatus = check.result();
        if (run->dependencyStatus != remote::DependencyStatus::kAvailable) {
          const std::string message = Log::Line("Could not resolve all Firebase dependencies: ",
                                                remote::DependencyStatusName(run->dependencyStatus));
          Log::Error(message);
          Fail(*run, message);
          return;
        }
        // Runs before FetchData because it is what calls RemoteConfigFirebaseInit; the state turns
        // to kFetching only once that set-up has returned.
        GameServices::Instance().InitializeFirebase();
        run->state = GameServices::PlatformStart::kFetching;
        RemoteConfigController::FetchData().ContinueOnMainThread([weak](const remote::Task<remote::Done>&) {
          auto run = weak.lock();
          if (!run || run->stopped) return;
          Stop(*run, GameServices::PlatformStart::kDone);
        });
      });
}

}  // namespace

void GameServices::Init() {
  engine::Engine& world = engine::Engine::Current();
  GameServicesState& state = State();
  // A repeated Init abandons the earlier run: its destructor cancels both timers, and weak.lock()
  // in the old continuations yields null, so they return.
  state.run = std::make_shared<PlatformRun>();
  std::weak_ptr<PlatformRun> weak = state.run;

  // Counted from the start of the process, not from this call.
  const double left = kPlatformTimeoutSeconds - world.time().unscaledTime();
  // With the limit at 60, an Init made 5 seconds into the process leaves the chain 55 seconds.
  // Real time keeps the countdown independent of the game's time scale.
  state.run->timeout = world.scheduler().After(
      left,
      [weak] {
        auto run = weak.lock();
        if (!run || run->stopped) return;
        Log::Error("Check Firebase dependencies: The operation has timed out.");
        Stop(*run, PlatformStart::kTimedOut);
        // A fetch still under way ends later; this run keeps its values.
        RemoteConfigController::StopLateActivation();
      },
      engine::TimeKind::kReal);
  state.run->poll = world.scheduler().Every(
      kPollSeconds,
      [weak] {
        auto run = weak.lock();
        if (!run || run->stopped || run->state != PlatformStart::kWaitingForNetwork) return;
        if (!IntenetAvaiable()) return;
        // Cancelled before the start, so one online sample leads to one dependency check; the
        // state test above also turns away a later tick.
        run->poll.Cancel();
        StartPlatform(run);
      },
      engine::TimeKind::kReal);
}

bool GameServices::IntenetAvaiable() { return device::Device::Of(engine::Engine::Current()).isOnline(); }

remote::DependencyStatus GameServices::dependencyStatus() const { return State().run->dependencyStatus; }

GameServices::PlatformStart GameServices::platformStart() const { return State().run->state; }

void GameServices::InitializeFirebase() {
  engine::Engine& world = engine::Engine::Current();
  remote::RemotePlatform& platform = remote::RemotePlatform::Of(world);
  PlatformRun& run = *State().run;
  run.messaging.Add(platform.messaging().tokenReceived().Subscribe([](const std::string& token) {
    // A push token is a credential: only its hash reaches the log.
    Log::Error(Log::Line("Received Registration Token: ", device::HashForLog(token)));
    if (auto& hand = StartupHooks::Get().uninstallToken) hand(token);
  }));
  run.messaging.Add(platform.messaging().messageReceived().Subscribe(
      [](const remote::PushMessage&) { Log::Info("Received a new message"); }));
  RemoteConfigController::RemoteConfigFirebaseInit();
  if (auto& ready = StartupHooks::Get().analyticsInitialized) ready();
  GameController::SetUserProperties();
}

engine::ReactiveValue<Texture>& GameServices::MyAvatar() { return State().myAvatar; }

void GameServices::LoadMyAvatar(std::string_view socialId) {
  UseProfile profile = UseProfile::Current();
  // For the id "42" the stored link is the host followed by "/42/picture?type=large". The switch
  // defaults to true.
  if (RemoteConfigController::GetBoolConfig(FirebaseConfig::LOAD_AVATAR_BY_ID, true) && !socialId.empty()) {
    // The id is escaped as one path segment, so it can only name a picture.
    profile.SetAvatarLink(Log::Line(Config::SOCIAL_GRAPH_HOST, "/", net::EscapeDataString(socialId),
                                    "/picture?type=large"));
  }
  // Read back from the profile, so a link stored earlier still serves when the id is empty or the
  // switch is off.
  const std::string link = profile.AvatarLink();
  if (link.empty()) return;
  Context::DownloadOrCache(link, true, [](Texture picture) {
    if (picture.empty()) return;
    // The picture is set before the event goes out, so a listener that reads MyAvatar() gets the
    // new one.
    MyAvatar().ForceSet(std::move(picture));
    EventDispatcher::Instance().PostEvent(EventID::LOAD_AVATAR_SUCCESS);
  });
}

void GameServices::LoadMyFlag() {
  GameServicesState& state = State();
  if (state.flagRequested) return;
  const CountryCode code = Context::countryCode();
  // An unknown country returns before flagRequested is set, which lets a later call try again.
  if (code == CountryCode::NONE) return;
  // Set ahead of the download so calls made meanwhile do not start a second one; it stays set even
  // if the picture comes back empty.
  state.flagRequested = true;
  const std::string pattern = RemoteConfigController::GetStringConfig(FirebaseConfig::FLAG_URL, Config::FLAG_API);
  // The code is one of the known two-letter codes, so the address it makes
  // names a flag and nothing else.
  const std::string url = FormatText(pattern, {std::string(CountryCodeName(code))});
  Context::DownloadOrCache(url, false, [](Texture picture) {
    if (!picture.empty()) State().myFlag = std::move(picture);
  });
}

Texture GameServices::MyFlag() {
  const Texture& held = State().myFlag;
  return held.empty() ? Texture{nullptr, "flag"} : held;
}

}  // namespace shell
