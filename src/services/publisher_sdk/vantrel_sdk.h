#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "services/publisher_sdk/core/change_signal.h"
#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_info_utils.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/core/vantrel_main.h"
#include "services/publisher_sdk/core/vantrel_time_utils.h"
#include "services/publisher_sdk/net/vantrel_net_utils.h"
#include "services/publisher_sdk/store/data_save_load.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/threads/sdk_clock.h"
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"

namespace engine {
class Engine;
}

namespace publisher_sdk {

class DWHLog;
class DwhLogCache;
class DwhMessages;
class PlayTimeCounter;
class ResourceCounter;
class RetentionCounter;
class VantrelConfigs;

// Settings of the SDK that a build or a test chooses. The publisher's
// addresses and the game's id are settings, never literals in code: an empty
// address means none is known, so nothing is sent there (messages wait on
// the device, the A/B exchange fails as if offline).
struct SdkSettings {
  ConnectivitySites connectivitySites;
  // The data warehouse's base address; each message kind appends its path
  // ("https://dwh.example.com/v1" gives "https://dwh.example.com/v1/level-log").
  std::string dwhBaseUrl;
  // The A/B gateway's scheme and host ("https://gateway.example.com").
  std::string abGatewayUrl;
  // Sent as "Game-Id" to the gateway; empty: the app's identifier.
  std::string gameId;

  // The values this build was configured with (the CMake cache variables
  // PERCHLINE_SDK_DWH_URL, PERCHLINE_SDK_AB_GATEWAY, PERCHLINE_SDK_GAME_ID).
  static SdkSettings FromBuild();
};

struct SdkOptions {
  // The workers' clock; null: the system's.
  std::shared_ptr<SdkClock> clock;
  SdkSettings settings = SdkSettings::FromBuild();
};

// The publisher SDK of one engine: every piece of its state lives here, made
// with the engine's first use of it and ended with the engine, so two
// engines in one process share nothing. Its threads (the workers, the store
// file's writer) are joined before it goes.
//
// Of, Install and engine(): main thread. Each part says which threads may
// use it.
class VantrelSdk {
 public:
  VantrelSdk(engine::Engine& engine, SdkOptions options = {});
  ~VantrelSdk();
  VantrelSdk(const VantrelSdk&) = delete;
  VantrelSdk& operator=(const VantrelSdk&) = delete;

  static VantrelSdk& Of(engine::Engine& engine);
  // The SDK of the engine if it has one (the host during teardown).
  static VantrelSdk* Find(engine::Engine& engine);
  // Puts a fresh SDK in place (a test's clock or settings); the one it
  // replaces ends first.
  static VantrelSdk& Install(engine::Engine& engine, SdkOptions options);

  engine::Engine& engine() { return engine_; }
  // The thread of the engine that made the SDK.
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
  const SdkSettings& settings() const { return settings_; }

  SdkClock& clock() const { return *clock_; }
  const VantrelTimeUtils& time() const { return time_; }
  const VantrelLogUtils& log() const { return log_; }
  VantrelLogUtils& log() { return log_; }
  ChangeSignal& changes() { return changes_; }
  DataSaveLoad& files() { return files_; }
  VantrelHost& host() { return host_; }
  VantrelThreadUtils& threads() { return threads_; }
  VantrelNetUtils& net() { return net_; }
  VantrelInfoUtils& info() { return info_; }
  VantrelMain& main() { return main_; }
  // Made on first use, from any thread (it loads its file then).
  VantrelData& data();
  VantrelData* dataIfMade();

  // The data-warehouse messages' header, the counters and the A/B
  // exchange: any thread.
  DwhMessages& messages() { return *messages_; }
  PlayTimeCounter& playTime() { return *playTime_; }
  RetentionCounter& retention() { return *retention_; }
  VantrelConfigs& configs() { return *configs_; }
  // Made on first use, from any thread (the logger reloads what waited).
  DWHLog& dwhLog();
  DwhLogCache& logCache();
  ResourceCounter& resourceCounter();

  // Takes the engine's persistent data path and resources folder. Main
  // thread; done when the SDK is made, before any module can read the store.
  void ResolvePaths();

 private:
  engine::Engine& engine_;
  const std::thread::id mainThread_;
  const SdkSettings settings_;
  const std::shared_ptr<SdkClock> clock_;
  const VantrelTimeUtils time_;
  VantrelLogUtils log_;
  ChangeSignal changes_;
  DataSaveLoad files_;
  VantrelNetUtils net_;
  VantrelHost host_;
  VantrelInfoUtils info_;
  VantrelMain main_;
  std::once_flag dataOnce_;
  std::unique_ptr<VantrelData> data_;
  std::atomic<VantrelData*> dataMade_{nullptr};
  const std::unique_ptr<DwhMessages> messages_;
  const std::unique_ptr<PlayTimeCounter> playTime_;
  const std::unique_ptr<RetentionCounter> retention_;
  const std::unique_ptr<VantrelConfigs> configs_;
  std::once_flag dwhLogOnce_;
  std::unique_ptr<DWHLog> dwhLog_;
  std::once_flag logCacheOnce_;
  std::unique_ptr<DwhLogCache> logCache_;
  std::once_flag resourceCounterOnce_;
  std::unique_ptr<ResourceCounter> resourceCounter_;
  // Last: its workers end first.
  VantrelThreadUtils threads_;
};

}  // namespace publisher_sdk
