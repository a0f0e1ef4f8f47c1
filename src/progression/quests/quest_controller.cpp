/*
 * Keeps the list of active quests, the state everything else here hangs on, and stores it as JSON
 * in the profile. Init reads the stored list, replaces what has expired, draws random table rows
 * up to kActiveQuests and writes the result. From then on a game event lowers a condition's amount
 * and posts QUEST_UPDATE, which the controller answers by writing the whole list again. Claiming,
 * skipping and expiry all end in DeleteQuest, which can draw a replacement. Listeners and timers
 * hold quests weakly, so they do not keep a removed quest alive.
 */
#include "progression/quests/quest_controller.h"

#include <algorithm>
#include <any>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "economy/rewards/gift_database.h"
#include "online/player_data.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/game_controller.h"

namespace progression {
namespace {

using engine::Log;
using shell::Json;
using Quest = QuestController::Quest;

device::DateTime Now() { return device::UnbiasedClock::Current().Now(); }

void PostQuestUpdate() { shell::EventDispatcher::Instance().PostEvent(shell::EventID::QUEST_UPDATE); }

// "2024-03-01T00:00:00": a local wall time with no zone.
std::string FormatLocalTime(const device::DateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.year(), time.month(), time.day(),
                time.hour(), time.minute(), time.second());
  std::string out = text;
  // A whole second gets no fraction. Otherwise the ticks are padded to seven digits, which
  // ParseLocalTime turns back into the same count.
  if (const int64_t fraction = time.ticks() % device::DateTime::kTicksPerSecond; fraction != 0) {
    std::snprintf(text, sizeof text, ".%07lld", static_cast<long long>(fraction));
    out += text;
  }
  return out;
}

std::optional<device::DateTime> ParseLocalTime(std::string_view text) {
  const auto number = [&](size_t at, size_t width, int& out) {
    if (at + width > text.size()) return false;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + width, out);
    return error == std::errc() && end == first + width;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || !number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) ||
      !number(11, 2, hour) || !number(14, 2, minute) || !number(17, 2, second)) {
    return std::nullopt;
  }
  int64_t fraction = 0;
  if (text.size() > 19) {
    // One to seven digits may follow the dot, and the loop scales them up to seven: ".5" gives 5,
    // then six times ten, so 5000000 ticks. A lone dot has zero digits and is refused.
    const size_t digits = text.size() - 20;
    if (text[19] != '.' || digits < 1 || digits > 7) return std::nullopt;
    int value = 0;
    if (!number(20, digits, value)) return std::nullopt;
    fraction = value;
    for (size_t i = digits; i < 7; ++i) fraction *= 10;
  }
  const std::optional<device::DateTime> whole =
      device::DateTime::TryFromCivil(year, month, day, hour, minute, second, 0, device::DateTimeKind::kLocal);
  if (!whole) return std::nullopt;
  return whole->AddTicks(fraction);
}

// An int member that must be there and lie in [low, high].
int ReadBounded(const Json& object, const char* field, int low, int high) {
  int value = 0;
  shell::ReadJsonNumber(object.at(field), value);
  if (value < low || value > high) throw std::out_of_range(std::string(field) + " is out of range");
  return value;
}

}  // namespace

// ---- QuestConditionRuntime ----

void QuestController::QuestConditionRuntime::DoQuest(const shell::EventPayload& payload) {
  const int* count = std::any_cast<int>(&payload);
  if (!count) return;
  const int64_t left = static_cast<int64_t>(amount) - *count;
  // The upper bound keeps progress from running backwards: with 5 left, a count of 3 leaves 2, a
  // count of 9 leaves 0, and a count of -2 leaves 5 rather than 7. The difference is taken in 64
  // bits so that no count can overflow it.
  amount = static_cast<int>(std::clamp<int64_t>(left, 0, amount));
  PostQuestUpdate();
}

// ---- QuestRewardRuntime ----

void QuestController::QuestRewardRuntime::InitIconAndAnimFromDB() {
  const economy::GiftDatabase& gifts = economy::GiftDatabase::Current();
  if (const economy::Gift* gift = gifts.GetGift(giftType)) {
    Icon = gift->getGiftSprite();
    RewardAnim = gift->getGiftAnim();
  }
}

void QuestController::QuestRewardRuntime::Claim() const {
  economy::GiftDatabase::Current().Claim(giftType, amount, economy::Reason::none, false);
}

// ---- QuestDataRuntime ----

bool QuestController::QuestDataRuntime::CheckExpire(bool isOnlyCheck) {
  // The result true means still valid, the moment of expiry included. When the argument is true,
  // an expired quest is also deleted and a replacement drawn, so a caller walking the active list
  // must walk a copy or pass false.
  if (Now() <= timeExpire) return true;
  if (isOnlyCheck) DeleteQuest();
  return false;
}

// The quest must already belong to a shared_ptr, or weak_from_this is empty and the listeners do
// nothing. They find their condition by index, so questConditions must not be reordered or
// shortened once this has run.
void QuestController::QuestDataRuntime::RegisterListener() {
  const std::weak_ptr<QuestDataRuntime> self = weak_from_this();
  for (size_t i = 0; i < questConditions.size(); ++i) {
    if (!CheckExpire(false)) return;
    QuestConditionRuntime& condition = questConditions[i];
    condition.listener_ = shell::EventDispatcher::Instance().RegisterListener(
        condition.GetEventID(), [self, i](const shell::EventPayload& payload) {
          if (const Quest quest = self.lock()) quest->questConditions[i].DoQuest(payload);
        });
  }
}

void QuestController::QuestDataRuntime::RemoveListeners() {
  for (QuestConditionRuntime& condition : questConditions) condition.listener_.Dispose();
}

bool QuestController::QuestDataRuntime::CheckFinishQuest() const {
  // An empty condition list counts as finished, so a quest without conditions could be claimed at
  // once; Parse refuses a stored quest of that kind.
  return std::all_of(questConditions.begin(), questConditions.end(),
                     [](const QuestConditionRuntime& condition) { return condition.amount <= 0; });
}

void QuestController::QuestDataRuntime::ClaimQuest() {
  if (CheckFinishQuest()) ClaimReward();
}

void QuestController::QuestDataRuntime::ClaimReward() {
  QuestController* controller = owner_.get();
  // A quest already claimed, skipped or expired (a row or a video that
  // outlived it) grants nothing.
  if (!controller || !controller->IsActive(*this)) return;
  // Held because DeleteQuest drops the list's reference to this very quest while its method still
  // runs.
  const Quest keep = shared_from_this();
  {
    // The rewards and the list without this quest commit together: a crash
    // cannot leave the rewards granted and the quest still claimable.
    engine::Prefs::Group group(controller->engine().prefs());
    for (const QuestRewardRuntime& reward : questRewards) {
      reward.Claim();
      Log::Info("CLAIM REWARD");
    }
    // Must stay inside the group, as the update it posts is what stores the shortened list. The
    // group closes with this block, before the online save begins.
    controller->DeleteQuest(*this, true);
  }
  shell::GameController* root = shell::GameController::Instance();
  online::PlayerData* record = root ? root->services.Find<online::PlayerData>() : nullptr;
  if (!record) {
    Log::Error("Sync PlayerData failed: no main record in this run");
    return;
  }
  record->SaveData([] { Log::Info("Sync PlayerData Success"); },
                   [] { Log::Error("Sync PlayerData failed: offline, not logged in or refused"); }, true, false);
}

void QuestController::QuestDataRuntime::DeleteQuest() {
  if (QuestController* controller = owner_.get()) controller->DeleteQuest(*this, true);
}

void QuestController::QuestDataRuntime::InitAfterParse() {
  // Needs owner_ set beforehand, because the quest's icon is looked up in the controller's table.
  // The stored JSON carries no icons, so a resumed quest has none until this runs.
  InitIconFromDB();
  for (QuestRewardRuntime& reward : questRewards) reward.InitIconAndAnimFromDB();
}

void QuestController::QuestDataRuntime::InitIconFromDB() {
  QuestController* controller = owner_.get();
  if (!controller || !controller->_questDatabase) return;
  for (const QuestData& row : *controller->_questDatabase) {
    if (row.id == questID) {
      Icon = row.icon;
      return;
    }
  }
}

int QuestController::QuestDataRuntime::Remaining() const {
  // Summed in 64 bits and capped: two conditions of 2000000000 each would give 4000000000 and
  // return 2147483647. With 2 and 0 left of 5 and 3, Remaining is 2 and Target is 8, which a row
  // shows as "6/8".
  int64_t sum = 0;
  for (const QuestConditionRuntime& condition : questConditions) sum += condition.amount;
  return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
}

int QuestController::QuestDataRuntime::Target() const {
  int64_t sum = 0;
  for (const QuestConditionRuntime& condition : questConditions) sum += condition.startAmount;
  return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
}

void QuestController::QuestDataRuntime::StartExpiryTimer() {
  // Starting again replaces the former timer instead of adding a second one.
  _dispose.Cancel();
  QuestController* controller = owner_.get();
  if (!controller) return;
  const std::weak_ptr<QuestDataRuntime> self = weak_from_this();
  _dispose = controller->engine().scheduler().Every(
      kExpiryCheckSeconds,
      [self] {
        // The lock holds the quest while its deletion cancels the timer that is running this
        // callback.
        const Quest quest = self.lock();
        if (quest && Now() >= quest->timeExpire) quest->DeleteQuest();
      },
      engine::TimeKind::kReal, controller->object().ref());
}

// ---- QuestController ----

QuestController* QuestController::Instance() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<QuestController>() : nullptr;
}

void QuestController::Init() {
  if (initialized_) {
    Log::Warning("QuestController: already started");
    return;
  }
  initialized_ = true;
  // Set before anything else, because the icons of stored quests and the draw of new ones both
  // read this table.
  _questDatabase = &QuestDatabase::Of(engine()).listQuest;
  allActiveQuests.clear();
  const std::string stored = shell::UseProfile::Current().DailyQuest();
  if (!stored.empty()) {
    std::string error;
    if (std::optional<std::vector<Quest>> parsed = Parse(stored, &error)) {
      allActiveQuests = std::move(*parsed);
      for (const Quest& quest : allActiveQuests) {
        quest->owner_ = RefAs<QuestController>();
        quest->InitAfterParse();
      }
    } else {
      Log::Warning(Log::Line("QuestController: \"", shell::StringHelper::DAILY_QUEST, "\" holds no quest list (", error,
                             "); the quests are drawn afresh"));
    }
  }
  // An expired quest is replaced while the rest wait their turn: the walk
  // goes over the list as it was read.
  const std::vector<Quest> resumed = allActiveQuests;
  // Replacements drawn by CheckExpire(true) were already started by TakeQuest and are absent from
  // this copy, so none is started twice.
  for (const Quest& quest : resumed) {
    if (std::find(allActiveQuests.begin(), allActiveQuests.end(), quest) == allActiveQuests.end()) continue;
    if (!quest->CheckExpire(true)) continue;
    quest->StartExpiryTimer();
    quest->RegisterListener();
  }
  questUpdate_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::QUEST_UPDATE,
                                                                     {this, &QuestController::OnQuestUpdate});
  // Each scene load registers the bus listeners again, for the controller and for its quests.
  sceneLoaded_ = engine().scenes().sceneLoaded.Subscribe([self = RefAs<QuestController>()](const std::string&) {
    if (QuestController* live = self.get()) live->ListenToBus();
  });
  // Can be zero or negative when the stored list is long enough; the loop then draws nothing and
  // surplus quests stay.
  const int need = kActiveQuests - static_cast<int>(allActiveQuests.size());
  Log::Info(Log::Line("Quest need to spawn ", need), Log::Tint::kGreen);
  for (int i = 0; i < need; ++i) TakeQuestRandom(false);
  // Replacements made while resuming came before the list was listened to.
  OnQuestUpdate();
}

void QuestController::ListenToBus() {
  questUpdate_ = shell::EventDispatcher::Instance().RegisterListener(shell::EventID::QUEST_UPDATE,
                                                                     {this, &QuestController::OnQuestUpdate});
  for (const Quest& quest : std::vector<Quest>(allActiveQuests)) quest->RegisterListener();
}

void QuestController::TakeQuestRandom(bool isDuplicate) {
  if (!_questDatabase || _questDatabase->empty()) {
    Log::Warning("QuestController: the quest table is empty, no quest drawn");
    return;
  }
  // With duplicates allowed, any row can come up; otherwise rows whose id is active are left out.
  // Range has to exclude its upper bound, as the result is used as an index.
  if (isDuplicate) {
    TakeQuest((*_questDatabase)[engine::Random::Range(0, static_cast<int>(_questDatabase->size()))]);
    return;
  }
  std::vector<const QuestData*> free;
  for (const QuestData& row : *_questDatabase) {
    const bool active = std::any_of(allActiveQuests.begin(), allActiveQuests.end(),
                                    [&](const Quest& quest) { return quest->questID == row.id; });
    if (!active) free.push_back(&row);
  }
  if (free.empty()) {
    Log::Warning("QuestController: every quest of the table is active, no quest drawn");
    return;
  }
  TakeQuest(*free[engine::Random::Range(0, static_cast<int>(free.size()))]);
}

QuestController::Quest QuestController::Build(const QuestData& row) {
  auto quest = std::make_shared<QuestDataRuntime>();
  quest->owner_ = RefAs<QuestController>();
  quest->questID = row.id;
  quest->Icon = row.icon;
  quest->textDescription = row.textDescription;
  quest->timeExpire = ExpiryOf(row, Now());
  for (const QuestCondition& condition : row.questConditions) {
    QuestConditionRuntime runtime;
    runtime.questConditionId = condition.id;
    // Amount() is read once, so both fields start from the same number; amount then counts down
    // while startAmount stays as the target.
    runtime.amount = runtime.startAmount = condition.Amount();
    quest->questConditions.push_back(std::move(runtime));
  }
  for (const shell::GiftRewardShow& reward : row.questRewards) {
    QuestRewardRuntime runtime;
    runtime.giftType = reward.type;
    runtime.amount = reward.amount();
    runtime.InitIconAndAnimFromDB();
    quest->questRewards.push_back(std::move(runtime));
  }
  return quest;
}

void QuestController::Start(const Quest& quest) {
  quest->StartExpiryTimer();
  quest->RegisterListener();
}

void QuestController::TakeQuest(const QuestData& row) {
  try {
    // The quest joins the list once it is built and running, so an exception in Build or Start
    // leaves the list unchanged. The update comes after the append, or the stored list would lack
    // the new quest.
    Quest quest = Build(row);
    Start(quest);
    allActiveQuests.push_back(quest);
    PostQuestUpdate();
  } catch (const std::exception& error) {
    Log::Error(Log::Line("QuestController: taking quest ", QuestIDName(row.id), " failed: ", error.what()));
    throw;
  }
}

void QuestController::OnQuestUpdate() { shell::UseProfile::Current().SetDailyQuest(ToJson()); }

bool QuestController::IsActive(const QuestDataRuntime& quest) const {
  // Compared by address and not by questID: a later quest drawn from the same table row does not
  // pass for the old one.
  return std::any_of(allActiveQuests.begin(), allActiveQuests.end(),
                     [&](const Quest& active) { return active.get() == &quest; });
}

void QuestController::DeleteQuest(const QuestDataRuntime& quest, bool isAddNewQuestAfterDelete) {
  const auto found = std::find_if(allActiveQuests.begin(), allActiveQuests.end(),
                                  [&](const Quest& active) { return active.get() == &quest; });
  if (found == allActiveQuests.end()) return;
  // Held until the end: the quest may be the one whose listener or timer
  // is running now.
  const Quest keep = *found;
  keep->RemoveListeners();
  keep->_dispose.Cancel();
  // Erased before the draw, so the table row just freed can come up again. The draw appends to the
  // list and may move its storage, so the iterator must not be used from here on.
  allActiveQuests.erase(found);
  if (isAddNewQuestAfterDelete) TakeQuestRandom(false);
  PostQuestUpdate();
}

void QuestController::DeleteAllQuest() {
  // DeleteQuest erases from the list, so the loop needs a copy.
  for (const Quest& quest : std::vector<Quest>(allActiveQuests)) DeleteQuest(*quest, false);
}

void QuestController::ReplaceAllQuest() {
  // Counted before the list empties. Three quests mean three deletions and then three draws, and
  // each of these posts its own QUEST_UPDATE, six in all when every draw finds a row.
  const int count = static_cast<int>(allActiveQuests.size());
  DeleteAllQuest();
  for (int i = 0; i < count; ++i) TakeQuestRandom(false);
}

std::string QuestController::ToJson() const {
  // Icons, owners, timers and listeners are left out, as Init restores them. Enum values go out as
  // plain integers, so renumbering an enumerator would change what stored quests mean. The keys
  // must match those read in Parse.
  Json list = Json::array();
  for (const Quest& quest : allActiveQuests) {
    Json conditions = Json::array();
    for (const QuestConditionRuntime& condition : quest->questConditions) {
      Json entry = Json::object();
      entry["questConditionId"] = static_cast<int>(condition.questConditionId);
      entry["amount"] = condition.amount;
      entry["startAmount"] = condition.startAmount;
      conditions.push_back(std::move(entry));
    }
    Json rewards = Json::array();
    for (const QuestRewardRuntime& reward : quest->questRewards) {
      Json entry = Json::object();
      entry["giftType"] = static_cast<int>(reward.giftType);
      entry["amount"] = reward.amount;
      rewards.push_back(std::move(entry));
    }
    Json entry = Json::object();
    entry["questID"] = static_cast<int>(quest->questID);
    entry["textDescription"] = quest->textDescription;
    entry["timeExpire"] = FormatLocalTime(quest->timeExpire);
    entry["questConditions"] = std::move(conditions);
    entry["questRewards"] = std::move(rewards);
    list.push_back(std::move(entry));
  }
  return shell::DumpJson(list);
}

std::optional<std::vector<Quest>> QuestController::Parse(std::string_view text, std::string* error) {
  // All or nothing: one bad entry throws, and the whole list is refused with the reason in error,
  // if the caller gave one. The quests returned have no owner, icon, timer or listeners yet.
  try {
    const Json list = Json::parse(text);
    if (!list.is_array()) throw std::invalid_argument("not a list");
    std::vector<Quest> quests;
    for (const Json& entry : list) {
      auto quest = std::make_shared<QuestDataRuntime>();
      quest->questID = static_cast<QuestID>(ReadBounded(entry, "questID", 0, kQuestConditionCount - 1));
      quest->textDescription = entry.at("textDescription").get<std::string>();
      const std::optional<device::DateTime> expire = ParseLocalTime(entry.at("timeExpire").get<std::string>());
      if (!expire) throw std::invalid_argument("timeExpire is no local date-time");
      quest->timeExpire = *expire;
      const Json& conditions = entry.at("questConditions");
      if (!conditions.is_array() || conditions.empty()) throw std::invalid_argument("no condition list");
      for (const Json& stored : conditions) {
        QuestConditionRuntime condition;
        condition.questConditionId =
            static_cast<QuestConditionId>(ReadBounded(stored, "questConditionId", 0, kQuestConditionCount - 1));
        // Read before amount, which it bounds: 7 left out of 5 is refused.
        condition.startAmount = ReadBounded(stored, "startAmount", 0, INT32_MAX);
        condition.amount = ReadBounded(stored, "amount", 0, condition.startAmount);
        quest->questConditions.push_back(std::move(condition));
      }
      const Json& rewards = entry.at("questRewards");
      if (!rewards.is_array()) throw std::invalid_argument("no reward list");
      for (const Json& stored : rewards) {
        QuestRewardRuntime reward;
        const int kind = ReadBounded(stored, "giftType", 1, INT32_MAX);
        if (!economy::GiftTypeFromName(economy::GiftTypeName(static_cast<economy::GiftType>(kind)))) {
          throw std::invalid_argument("giftType names no reward kind");
        }
        reward.giftType = static_cast<economy::GiftType>(kind);
        reward.amount = ReadBounded(stored, "amount", 0, INT32_MAX);
        quest->questRewards.push_back(std::move(reward));
      }
      quests.push_back(std::move(quest));
    }
    return quests;
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

device::DateTime QuestController::ExpiryOf(const QuestData& row, const device::DateTime& now) {
  // Both ends are cut to the start of their day. A quest drawn at 18:30 with 36 hours to run
  // counts from 0:00 that day, reaches noon on the next, and is cut back to 0:00 of that next day.
  return shell::TimeManager::ParseTimeStartDay(shell::TimeManager::ParseTimeStartDay(now) + row.TimeExpire());
}

void QuestController::OnRemoved() {
  // Listeners and timers end, but the quests stay in the list and no update is posted, so the
  // stored list is left as it was for the next start.
  for (const Quest& quest : allActiveQuests) {
    quest->RemoveListeners();
    quest->_dispose.Cancel();
  }
}

}  // namespace progression
