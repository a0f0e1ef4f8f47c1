/*
 * Takes one snapshot of the app's and the device's identity and serves every getter from it.
 * Values returns the snapshot, or has Init build it when the main thread reads first. Init adds
 * the first-run times from the store, publishes the snapshot under mutex_ and only then logs it.
 * The account id is not part of it: it is read from the store on each call.
 */
#include "services/publisher_sdk/core/vantrel_info_utils.h"

#include <algorithm>
#include <cctype>

#include "platform/device/identity.h"
#include "platform/device/log_hash.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

std::string Lower(std::string text) {
  // The parameter is unsigned char because tolower is undefined for negative char values, such as
  // the bytes of UTF-8 text.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

const VantrelInfoUtils::Snapshot& VantrelInfoUtils::Values() const {
  static const Snapshot kEmpty;
  {
    std::lock_guard lock(mutex_);
    // The reference outlives the lock: values_ is set once and never replaced. The lock must end
    // with this block, since Init takes the same non-recursive mutex.
    if (values_) return *values_;
  }
  // The first read on the main thread fills it; elsewhere it stays empty.
  if (!sdk_.IsMainThread()) return kEmpty;
  const_cast<VantrelInfoUtils*>(this)->Init();
  std::lock_guard lock(mutex_);
  return values_ ? *values_ : kEmpty;
}

void VantrelInfoUtils::Init() {
  {
    std::lock_guard lock(mutex_);
    if (values_) return;
  }
  const device::Identity identity = device::ReadIdentity(sdk_.engine());
  auto values = std::make_shared<Snapshot>();
  values->gameId = Lower(identity.appIdentifier);
  values->gameName = Lower(identity.productName);
  values->platform = Lower(identity.platform);
  values->appVersion = Lower(identity.appVersion);
  values->deviceName = Lower(identity.deviceName);
  values->deviceId = identity.deviceId;
  VantrelData& data = sdk_.data();
  {
    auto lock = data.Lock();
    values->firstLogInDateTime = data.GetOrSet<VantrelDateTime>(kFirstDateKey, sdk_.time().Now());
    values->firstLogInMillis = data.GetOrSet<int64_t>(kCreateDateKey, sdk_.time().CurrentTimeMillis());
  }
  {
    std::lock_guard lock(mutex_);
    // Another Init may have published since the first check. Its snapshot stays, so references
    // already handed out remain valid.
    if (values_) return;
    values_ = values;
  }
  const VantrelLogUtils& log = sdk_.log();
  // The ids and the device name (often its owner's name) point at the player:
  // a digest tells them apart in a log without giving them away.
  log.Info("GameId: " + values->gameId, kCoreColor);
  log.Info("GameName: " + values->gameName, kCoreColor);
  log.Info("Platform: " + values->platform, kCoreColor);
  log.Info("AppVersion: " + values->appVersion, kCoreColor);
  log.Info("SdkCoreVersion: " + std::string(SdkCoreVersion), kCoreColor);
  log.Info("DeviceName: " + device::HashForLog(values->deviceName), kCoreColor);
  log.Info("DeviceId: " + device::HashForLog(values->deviceId), kCoreColor);
  // AccountID reaches Values through DeviceId, so it must run with mutex_ free and values_ set.
  log.Info("AccountId: " + device::HashForLog(AccountID()), kCoreColor);
  log.Info("FirstLogInDateTime: " + StoreCodec<VantrelDateTime>::Encode(values->firstLogInDateTime), kCoreColor);
  log.Info("FirstLogInMillis: " + std::to_string(values->firstLogInMillis), kCoreColor);
}

std::string VantrelInfoUtils::AccountID() const {
  // The fallback is evaluated even when an id is stored, so on the main thread this call can fill
  // the snapshot.
  return sdk_.data().GetOrDefault<std::string>(kAccountIdKey, DeviceId());
}

void VantrelInfoUtils::SetAccountID(std::string accountId) {
  sdk_.threads().Execute([this, accountId = std::move(accountId)] { sdk_.data().Save(kAccountIdKey, accountId); });
}

}  // namespace publisher_sdk
