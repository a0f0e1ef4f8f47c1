/*
 * Keeps, per notification kind, the time at which each bird reaches that condition, and looks for
 * times already past when a scene loads. Init reads the catalogue, then the stored records, and
 * has to run before UpdateOfflineNotificationData, which refuses a kind without a record. Accepted
 * updates go back to the profile through SaveState. A scene load leads through
 * CheckPopupNotification to SendFullNotification, whose cooldown rests on a time kept both in
 * memory and in the profile.
 */
#include "home/notification_controller.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/startup/game_controller.h"
#include "shell/core/helper.h"
#include "shell/startup/scene_name.h"
#include "shell/profile/use_profile.h"

namespace home {
namespace {

using engine::Log;
using shell::Json;

// Indexed by the NotificationId value, so the order must match the enum: 3 gives "BirdSick".
// SaveState also uses these names as member keys in the stored JSON.
constexpr std::string_view kNames[] = {"BirdHungry0", "BirdHungry50", "BirdHungry10", "BirdSick", "BirdBoring"};
constexpr std::string_view kTutorialFlags[] = {"key_tut_open_home_decor", "key_tut_feed_bird",
                                               "key_tut_update_bird",     "key_tut_unlock_table",
                                               "key_tut_unlock_sofa",     "key_tut_rank_happy_score"};

// Writes zero-padded fields without zone or fraction, so a time that is saved and read back is cut
// to the whole second.
std::string IsoText(const device::DateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year(), time.month(), time.day(), time.hour(),
                time.minute(), time.second());
  return text;
}

// Reads a list from JSON text held inside a JSON string, the form SaveState writes. Text that is
// not an array gives an empty list, and a missing or mistyped member discards the entries read so
// far.
std::vector<NDF_BirdCase> CasesOf(const Json& saved) {
  std::vector<NDF_BirdCase> cases;
  if (!saved.is_string()) return cases;
  try {
    const Json list = Json::parse(saved.get<std::string>());
    if (!list.is_array()) return cases;
    for (const Json& entry : list) {
      NDF_BirdCase c;
      c.birdName = entry.at("birdName").get<int>();
      device::DateTime when;
      // A time that cannot be parsed drops only this entry; the others stay.
      if (!shell::Helper::ParseTime(entry.at("TimeInvoke").get<std::string>(), when, device::DateTime())) continue;
      // The text carries no zone, so the local kind has to be set again.
      c.TimeInvoke = when.WithKind(device::DateTimeKind::kLocal);
      cases.push_back(c);
    }
  } catch (const std::exception&) {
    cases.clear();
  }
  return cases;
}

// Kinds 0 to 3 keep times per bird; BirdBoring, 4, does not.
bool IsBirdCase(NotificationId id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) <= 3; }

}  // namespace

bool& NotificationController::isShowBannerNotification() { return shell::UseProfile::ShowBannerNotification(); }

std::string_view NotificationIdName(NotificationId id) {
  const int index = static_cast<int>(id);
  return index >= 0 && index < 5 ? kNames[index] : std::string_view("Unknown");
}

std::string NotificationData::NotificationChannel() const {
  return isCustomNotificationChannel ? notificationChannel : std::string(NotificationController::NotificationDefaultChannel);
}

void NotificationController::Init() {
  isShowBannerNotification() = true;
  catalogue_.clear();
  if (const std::string* text = engine().resources().LoadText(kDatabase)) {
    try {
      const Json table = Json::parse(*text);
      for (const Json& row : table.at("allData")) {
        NotificationData data;
        // A member absent from the row takes the default given here. One of the wrong type throws,
        // and the handler below then empties the whole catalogue, not just this row.
        data.id = static_cast<NotificationId>(row.value("id", 0));
        data.isBannerPopup = row.value("isBannerPopup", false);
        data.isFullPopup = row.value("isFullPopup", false);
        data.isDevicePopup = row.value("isDevicePopup", false);
        data.isCustomNotificationChannel = row.value("isCustomNotificationChannel", false);
        data.notificationChannel = row.value("notificationChannel", "");
        data.textShow = row.value("textShow", "");
        data.localizationKey = row.value("localizationKey", "");
        data.icon = row.value("icon", "");
        catalogue_.push_back(std::move(data));
      }
    } catch (const std::exception& error) {
      Log::Error(Log::Line("The notification catalogue is broken: ", error.what()));
      catalogue_.clear();
    }
  }
  LoadRecords();
  // Gives each catalogue kind without a record an empty one, so later updates find it. With kinds
  // 0 to 2 stored and rows for 0 to 4, kinds 3 and 4 are added.
  if (records_.size() <= catalogue_.size()) {
    for (const NotificationData& row : catalogue_) {
      if (!records_.contains(row.id)) records_[row.id].notificationId = row.id;
    }
    SaveState();
  }
  // Cancelling first keeps a repeated Init from leaving the earlier timer running. IntervalClock
  // is in minutes, so the new period is 100 * 60 = 6000 seconds.
  clock_.Cancel();
  // Device notifications are not scheduled by this game: the tick has no work yet.
  clock_ = engine().scheduler().Every(IntervalClock * 60, [] {}, engine::TimeKind::kReal);
  lastFullNotice_ = shell::UseProfile::Current().LastTimePopupNotification();
  // The handler resolves its Ref at each event, so a load reported after the controller is gone
  // does nothing.
  sceneLoaded_ = engine().scenes().sceneLoaded.Subscribe([ref = RefAs<NotificationController>()](const std::string& scene) {
    NotificationController* live = ref.get();
    if (live && scene != shell::SceneName::LOADING_SCENE) live->CheckPopupNotification();
  });
}

void NotificationController::OnRemoved() {
  clock_.Cancel();
  sceneLoaded_.Dispose();
}

// Replaces the records in memory with the profile's. Each is filed under its notificationId
// number; the member name is not used. One malformed member clears them all.
void NotificationController::LoadRecords() {
  records_.clear();
  const std::string text = shell::UseProfile::Current().NotificationData();
  if (text.empty()) return;
  try {
    const Json stored = Json::parse(text);
    if (!stored.is_object()) return;
    for (const auto& [name, member] : stored.items()) {
      NotificationDataRuntime record;
      record.notificationId = static_cast<NotificationId>(member.at("notificationId").get<int>());
      // The string "null" means no list, so customData stays unset. Other strings go through
      // CasesOf and give a list, empty if unreadable.
      if (auto saved = member.find("_savedCustomData"); saved != member.end() && saved->is_string() &&
                                                          saved->get<std::string>() != "null") {
        record.customData = CasesOf(*saved);
      }
      if (auto device = member.find("deviceNotificationData"); device != member.end() && device->is_array()) {
        record.deviceNotificationData = *device;
      }
      records_[record.notificationId] = std::move(record);
    }
  } catch (const std::exception&) {
    records_.clear();
  }
}

// Rewrites all records, not just a changed one. A bird list is dumped to text and stored as a
// string inside the outer JSON, as CasesOf expects.
void NotificationController::SaveState() {
  Json out = Json::object();
  for (const auto& [id, record] : records_) {
    Json member = Json::object();
    member["notificationId"] = static_cast<int>(record.notificationId);
    if (record.customData && IsBirdCase(id)) {
      Json list = Json::array();
      for (const NDF_BirdCase& c : *record.customData) {
        list.push_back(Json{{"birdName", c.birdName}, {"TimeInvoke", IsoText(c.TimeInvoke)}});
      }
      member["_savedCustomData"] = shell::DumpJson(list);
    } else {
      member["_savedCustomData"] = "null";
    }
    member["deviceNotificationData"] = record.deviceNotificationData;
    out[std::string(NotificationIdName(id))] = std::move(member);
  }
  shell::UseProfile::Current().SetNotificationData(shell::DumpJson(out));
}

// The first row with the id wins. On a miss, out becomes a default row whose id is BirdHungry0, so
// only the return value tells whether a row was found.
bool NotificationController::TryGetNotificationData(NotificationId id, NotificationData& out) const {
  for (const NotificationData& row : catalogue_) {
    if (row.id == id) {
      out = row;
      return true;
    }
  }
  out = NotificationData{};
  return false;
}

void NotificationController::UpdateOfflineNotificationData(NotificationId id, const NDF_BirdCase& data) {
  auto it = records_.find(id);
  if (it == records_.end()) {
    Log::Error(Log::Line("Not Found Notification on Data: ", NotificationIdName(id)));
    return;
  }
  // This kind has no time per bird, so the data passed in is ignored.
  if (id == NotificationId::BirdBoring) {
    SaveState();
    return;
  }
  if (!IsBirdCase(id)) {
    Log::Error(Log::Line("Not Found NotificationId: ", static_cast<int>(id)));
    return;
  }
  auto& cases = it->second.customData;
  if (!cases) cases.emplace();
  bool found = false;
  // A known bird has its time replaced, so the list holds one entry per filed bird: filing bird 7
  // twice leaves one entry with the second time.
  for (NDF_BirdCase& c : *cases) {
    if (c.birdName == data.birdName) {
      c.TimeInvoke = data.TimeInvoke;
      found = true;
      Log::Info(Log::Line("Set Notification Custom Data: ", NotificationIdName(id), "_", data.birdName, ": ",
                          IsoText(data.TimeInvoke)));
      break;
    }
  }
  if (!found) {
    cases->push_back(data);
    Log::Info(Log::Line("Add Notification Custom Data: ", NotificationIdName(id), "_", data.birdName, ": ",
                        IsoText(data.TimeInvoke)));
  }
  NotificationData row;
  // A missing catalogue row is only logged; the time filed above is still saved.
  if (!TryGetNotificationData(id, row)) {
    Log::Error(Log::Line("Not Found Notification on Database: ", NotificationIdName(id)));
  }
  SaveState();
}

bool NotificationController::HomeTutorialDone() const {
  shell::VersionedPrefs prefs = shell::VersionedPrefs::Current();
  for (std::string_view key : kTutorialFlags) {
    if (!prefs.GetBool(key, false)) return false;
  }
  return true;
}

void NotificationController::CheckPopupNotification() {
  shell::GameController* root = shell::GameController::Instance();
  // Without a GameController the mode test is passed over; with one, only Campaign goes on.
  if (!HomeTutorialDone() || (root && root->modeGame != shell::ModeGame::Campaign)) return;
  auto sick = records_.find(NotificationId::BirdSick);
  if (sick == records_.end()) return;
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  // Stops at the first entry strictly earlier than now, so one call sends at most one notice. The
  // logged minutes are negative for a late bird: 90 minutes late gives -90.
  auto overdue = [&](NotificationId id, const char* label) {
    auto it = records_.find(id);
    if (it == records_.end() || !it->second.customData) return false;
    for (const NDF_BirdCase& c : *it->second.customData) {
      if (c.TimeInvoke < now) {
        Log::Info(Log::Line(label, c.birdName, " ", IsoText(c.TimeInvoke), " ",
                            (c.TimeInvoke - now).count() / device::DateTime::kTicksPerMinute));
        SendFullNotification(id);
        return true;
      }
    }
    return false;
  };
  // Hunger is looked at only when no bird's sick time has passed. An overdue sick bird counts even
  // if SendFullNotification then refuses because of the cooldown.
  if (!overdue(NotificationId::BirdSick, "Sick: ")) overdue(NotificationId::BirdHungry0, "Hungry: ");
}

void NotificationController::SendFullNotification(NotificationId id) {
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  // The test is strict: 40 seconds after the last notice is refused, exactly 60 seconds passes.
  if (now - lastFullNotice_ < device::Ticks(PopupCooldown * device::DateTime::kTicksPerMinute)) {
    Log::Info("On Popup Notification Cooldown");
    return;
  }
  Log::Info(Log::Line("Full Notification Popup Id: ", static_cast<int>(id)));
  if (id == NotificationId::BirdHungry50 || id == NotificationId::BirdHungry10 || id == NotificationId::BirdBoring) {
    return;
  }
  NotificationData row;
  if (!TryGetNotificationData(id, row)) {
    Log::Error(Log::Line("Not Found Notification on Database: ", NotificationIdName(id)));
    return;
  }
  if (engine().scenes().activeScene() == shell::SceneName::HOME_SCENE_HOME_DECOR) {
    Log::Info("Current in HomeDecor... Not load full popup notification");
    return;
  }
  // Calls that returned earlier leave the time alone, so they do not lengthen the cooldown. The
  // profile copy lets Init restore it at the next start.
  lastFullNotice_ = now;
  shell::UseProfile::Current().SetLastTimePopupNotification(now);
}

}  // namespace home
