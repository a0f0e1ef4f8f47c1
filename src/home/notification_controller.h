#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/timing/scheduler.h"
#include "shell/profile/prefs_codec.h"

namespace home {

// The notification kinds.
enum class NotificationId : int { BirdHungry0 = 0, BirdHungry50 = 1, BirdHungry10 = 2, BirdSick = 3, BirdBoring = 4 };
std::string_view NotificationIdName(NotificationId id);

// One catalogue row (designer data, "tables/NotificationDatabase").
struct NotificationData {
  NotificationId id = NotificationId::BirdHungry0;
  bool isBannerPopup = false;
  bool isFullPopup = false;
  bool isDevicePopup = false;
  bool isCustomNotificationChannel = false;
  std::string notificationChannel;
  std::string textShow;
  std::string localizationKey;
  std::string icon;

  std::string NotificationChannel() const;
};

// One bird's time for one kind.
struct NDF_BirdCase {
  int birdName = 0;
  device::DateTime TimeInvoke;
};

// The notification centre of the pet birds, on the application root: per
// kind, the next time each bird reaches that condition, kept in the profile
// ("notification_data"), and at every scene load a check for a bird already
// sick or hungry. Main thread only.
class NotificationController : public engine::Component {
 public:
  static constexpr std::string_view NotificationDefaultChannel = "Perchline Color";
  static constexpr double IntervalClock = 100;  // minutes
  static constexpr int DeviceNotificationCooldown = 3;  // minutes
  static constexpr int PopupCooldown = 1;  // minute
  static constexpr std::string_view kDatabase = "tables/NotificationDatabase";

  // The stored record of one kind.
  struct NotificationDataRuntime {
    NotificationId notificationId = NotificationId::BirdHungry0;
    // Nothing until the kind is first filed (and always for BirdBoring).
    std::optional<std::vector<NDF_BirdCase>> customData;
    // Device entries, kept as stored.
    shell::Json deviceNotificationData = shell::Json::array();
  };

  // Banners may be shown (a duel turns them off); the running engine's.
  static bool& isShowBannerNotification();

  // Start-up: the catalogue, the stored records (missing kinds added and
  // saved), the repeating timer, the last full-notice time, and the check at
  // every scene load but the first scene's.
  void Init();
  // Files one bird's time for one kind (0 to 3; BirdBoring only saves).
  void UpdateOfflineNotificationData(NotificationId id, const NDF_BirdCase& data);
  // The check at a scene load.
  void CheckPopupNotification();
  void SendFullNotification(NotificationId id);
  bool TryGetNotificationData(NotificationId id, NotificationData& out) const;
  void SaveState();

  const std::map<NotificationId, NotificationDataRuntime>& records() const { return records_; }
  device::DateTime lastFullNotice() const { return lastFullNotice_; }

 protected:
  void OnRemoved() override;

 private:
  void LoadRecords();
  // The home tutorial is done (all six of its flags).
  bool HomeTutorialDone() const;

  std::vector<NotificationData> catalogue_;
  std::map<NotificationId, NotificationDataRuntime> records_;
  engine::TimerHandle clock_;
  engine::Subscription sceneLoaded_;
  device::DateTime lastFullNotice_;
};

}  // namespace home
