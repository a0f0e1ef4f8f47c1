#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "services/publisher_sdk/core/vantrel_time_utils.h"

namespace publisher_sdk {

class VantrelSdk;

// The app's and the device's identity, as every data-warehouse message
// carries it. Filled once, on the main thread (the start-up module of
// priority 30, or the first main-thread read before it); read from any
// thread, where a read before the filling gives empty values.
class VantrelInfoUtils {
 public:
  static constexpr std::string_view SdkCoreVersion = "2.1.0";
  static constexpr const char* kAccountIdKey = "VANTREL_SDK_account_id";
  static constexpr const char* kFirstDateKey = "FIRST_DATE";
  static constexpr const char* kCreateDateKey = "CREATE_DATE";

  explicit VantrelInfoUtils(VantrelSdk& sdk) : sdk_(sdk) {}

  // Reads the identity and logs each value (the ids only as a digest). Main
  // thread; once.
  void Init();

  // Lower case but the device id.
  std::string GameId() const { return Values().gameId; }
  std::string GameName() const { return Values().gameName; }
  std::string Platform() const { return Values().platform; }
  std::string AppVersion() const { return Values().appVersion; }
  std::string DeviceName() const { return Values().deviceName; }
  std::string DeviceId() const { return Values().deviceId; }
  // The first run's local time ("FIRST_DATE") and Unix milliseconds
  // ("CREATE_DATE"), stored on the first run.
  VantrelDateTime FirstLogInDateTime() const { return Values().firstLogInDateTime; }
  int64_t FirstLogInMillis() const { return Values().firstLogInMillis; }

  // The stored "VANTREL_SDK_account_id", else the device id (nothing is
  // written on reading). Setting stores it from a worker.
  std::string AccountID() const;
  void SetAccountID(std::string accountId);

 private:
  struct Snapshot {
    std::string gameId, gameName, platform, appVersion, deviceName, deviceId;
    VantrelDateTime firstLogInDateTime{};
    int64_t firstLogInMillis = 0;
  };
  const Snapshot& Values() const;

  VantrelSdk& sdk_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Snapshot> values_;
};

}  // namespace publisher_sdk
