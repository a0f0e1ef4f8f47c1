/*
 * Turns the JSON text of the quest table into typed rows, and converts quest names, lifetimes and
 * condition kinds to and from their enum values. Parse hands each element of "listQuest" to
 * ReadQuest, which reads conditions and rewards through helpers that throw on bad data; Parse
 * catches around each row, so a bad row costs only itself. The table in use sits in a slot of the
 * engine, which Install overwrites and Of reads. Rows hold rules rather than results: targets and
 * lifetimes are worked out when Amount and TimeExpire are called.
 */
#include "progression/quests/quest_database.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "economy/data/table_json.h"
#include "economy/rewards/gift_type.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/resources.h"
#include "shell/core/designer_table.h"
#include "shell/profile/prefs_codec.h"

namespace progression {
namespace {

using shell::Json;

// The position is the enum value, for QuestID and QuestConditionId alike, so the order must follow
// both: "Defuse" at index 8 is value 8. Raising kQuestConditionCount without adding a name would
// pad the array with an empty one, which an empty id would then match.
constexpr std::array<std::string_view, kQuestConditionCount> kQuestNames = {
    "Feeding", "Shower", "Grooming", "PlayMusic", "Update", "UpStar",
    "Unlock",  "Awake",  "Defuse",   "PassLevel", "OpenChest"};

struct Lifetime {
  QuestTimeExpire value;
  std::string_view name;
  int days;
};
// OneMonth and OneYear are fixed spans, not calendar ones. Any carries 0 because TimeExpire takes
// its days from the row before it gets here. The values jump from 5 to 1000, so this table is
// searched and never indexed.
constexpr std::array<Lifetime, 7> kLifetimes = {{
    {QuestTimeExpire::OneDay, "OneDay", 1},
    {QuestTimeExpire::ThreeDay, "ThreeDay", 3},
    {QuestTimeExpire::FiveDay, "FiveDay", 5},
    {QuestTimeExpire::OneWeek, "OneWeek", 7},
    {QuestTimeExpire::OneMonth, "OneMonth", 30},
    {QuestTimeExpire::OneYear, "OneYear", 365},
    {QuestTimeExpire::Any, "Any", 0},
}};

// One search serves both enums because they share names and values. The match is exact, case
// included.
template <typename Enum>
std::optional<Enum> QuestEnumFromName(std::string_view name) {
  for (size_t i = 0; i < kQuestNames.size(); ++i) {
    if (kQuestNames[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// For required fields: a missing one, or one that is not text, throws and so drops the row.
std::string ReadText(const Json& row, const char* field) { return row.at(field).get<std::string>(); }

// The fallback stands in only for an absent field; a present one is read into a value that starts
// at 0.
int ReadInt(const Json& row, const char* field, int fallback) {
  const auto found = row.find(field);
  if (found == row.end()) return fallback;
  int value = 0;
  shell::ReadJsonNumber(*found, value);
  return value;
}

QuestCondition ReadCondition(const Json& row) {
  QuestCondition condition;
  const std::string id = ReadText(row, "id");
  const std::optional<QuestConditionId> kind = QuestEnumFromName<QuestConditionId>(id);
  if (!kind) throw std::invalid_argument("a condition names no condition: \"" + id + "\"");
  condition.id = *kind;
  condition.isRange = row.value("isRange", false);
  condition.minAmount = ReadInt(row, "minAmount", 0);
  condition.maxAmount = ReadInt(row, "maxAmount", 0);
  condition.amount = ReadInt(row, "amount", 0);
  // Only the fields in use are checked, so a range may leave amount at 0. The upper bound is
  // exclusive: 3 to 4 passes and always draws 3, while 3 to 3 has nothing to draw and is refused.
  if (condition.isRange ? condition.minAmount < 1 || condition.maxAmount <= condition.minAmount
                        : condition.amount < 1) {
    throw std::invalid_argument("a condition's target is below 1 or its range is empty");
  }
  return condition;
}

QuestData ReadQuest(const Json& row) {
  QuestData quest;
  const std::string id = ReadText(row, "id");
  const std::optional<QuestID> kind = QuestIDFromName(id);
  if (!kind) throw std::invalid_argument("id names no quest: \"" + id + "\"");
  quest.id = *kind;
  quest.icon = row.value("icon", std::string());
  quest.textDescription = ReadText(row, "textDescription");
  const std::string lifetime = ReadText(row, "questTimeExpire");
  const std::optional<QuestTimeExpire> expire = QuestTimeExpireFromName(lifetime);
  if (!expire) throw std::invalid_argument("questTimeExpire names no lifetime: \"" + lifetime + "\"");
  quest.questTimeExpire = *expire;
  quest.days = row.value("days", 0.0f);
  // A NaN fails both comparisons, so it needs the isfinite test to be caught before it can reach
  // llround. The check covers every row, even one whose named lifetime ignores days.
  if (!std::isfinite(quest.days) || quest.days < 0 || quest.days > 3650) {
    throw std::invalid_argument("days is outside 0 to 3650");
  }
  const Json& conditions = row.at("questConditions");
  if (!conditions.is_array()) throw std::invalid_argument("questConditions is not a list");
  for (const Json& condition : conditions) quest.questConditions.push_back(ReadCondition(condition));
  if (quest.questConditions.empty()) throw std::invalid_argument("the quest has no condition");
  // Rewards are optional, unlike conditions: without the key the quest simply grants nothing. A
  // single bad reward still throws out the whole row.
  if (const auto rewards = row.find("questRewards"); rewards != row.end()) {
    if (!rewards->is_array()) throw std::invalid_argument("questRewards is not a list");
    for (const Json& reward : *rewards) quest.questRewards.push_back(ReadRewardRow(reward));
  }
  return quest;
}

using TableSlot = shell::DesignerTableSlot<QuestDatabase>;

}  // namespace

shell::GiftRewardShow ReadRewardRow(const Json& row) {
  shell::GiftRewardShow reward;
  const std::string type = ReadText(row, "type");
  const std::optional<economy::GiftType> kind = economy::GiftTypeFromName(type);
  // None is refused even when the name lookup succeeds, since a reward must grant something.
  if (!kind || *kind == economy::GiftType::None) throw std::invalid_argument("a reward names no kind: \"" + type + "\"");
  reward.type = *kind;
  reward.isRange = row.value("isRange", false);
  reward.minAmount = ReadInt(row, "minAmount", 0);
  reward.maxAmount = ReadInt(row, "maxAmount", 0);
  reward.amountSingle = ReadInt(row, "amount", 0);
  if (reward.isRange ? reward.minAmount < 1 || reward.maxAmount <= reward.minAmount : reward.amountSingle < 1) {
    throw std::invalid_argument("a reward's amount is below 1 or its range is empty");
  }
  return reward;
}

std::string_view QuestIDName(QuestID id) {
  // The unsigned cast turns a negative value into a huge index, so one comparison guards both
  // ends; an unknown id gives an empty name.
  const auto index = static_cast<size_t>(id);
  return index < kQuestNames.size() ? kQuestNames[index] : std::string_view();
}

std::optional<QuestID> QuestIDFromName(std::string_view name) { return QuestEnumFromName<QuestID>(name); }

std::string_view QuestTimeExpireName(QuestTimeExpire lifetime) {
  for (const Lifetime& row : kLifetimes) {
    if (row.value == lifetime) return row.name;
  }
  return {};
}

std::optional<QuestTimeExpire> QuestTimeExpireFromName(std::string_view name) {
  for (const Lifetime& row : kLifetimes) {
    if (row.name == name) return row.value;
  }
  return std::nullopt;
}

shell::EventID QuestConditionToEventId(QuestConditionId condition) {
  // Relies on the progress events being consecutive and in the order of QuestConditionId: Defuse,
  // 8, gives 1001 + 8 = 1009.
  return static_cast<shell::EventID>(static_cast<int>(shell::EventID::FEEDING_BIRD) + static_cast<int>(condition));
}

int QuestCondition::Amount() const { return isRange ? engine::Random::Range(minAmount, maxAmount) : amount; }

device::Ticks QuestData::TimeExpire() const {
  if (questTimeExpire == QuestTimeExpire::Any) {
    // The product is taken in double and then rounded, because a float is too coarse for tick
    // counts. Fractions survive: 1.5 days is one and a half times kTicksPerDay.
    return device::Ticks(static_cast<int64_t>(std::llround(static_cast<double>(days) * device::DateTime::kTicksPerDay)));
  }
  for (const Lifetime& row : kLifetimes) {
    if (row.value == questTimeExpire) return device::Ticks(row.days * device::DateTime::kTicksPerDay);
  }
  return device::Ticks(0);
}

const QuestDatabase& QuestDatabase::Of(engine::Engine& engine) { return engine.Extension<TableSlot>().table; }

void QuestDatabase::Install(engine::Engine& engine, QuestDatabase table) {
  // The new table is moved into the same slot, so a reference from Of stays valid and sees the new
  // rows, but a pointer to a single row of the old table dangles.
  engine.Extension<TableSlot>().table = std::move(table);
}

std::optional<QuestDatabase> QuestDatabase::Parse(std::string_view text, std::string* error) {
  const std::optional<Json> document = economy::table_json::ParseTableDocument(text, "listQuest", error);
  if (!document) return std::nullopt;
  const Json* list = &document->at("listQuest");
  QuestDatabase table;
  // ReadQuest finishes a row before it is appended, so a throw leaves no half-read quest behind.
  // If every row fails, the result is an empty table, not nullopt, which is kept for a document
  // that cannot be read. The logged index counts from 0.
  for (size_t i = 0; i < list->size(); ++i) {
    try {
      table.listQuest.push_back(ReadQuest((*list)[i]));
    } catch (const std::exception& failure) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": row ", i, " left out (", failure.what(), ")"));
    }
  }
  return table;
}

// Duplicate ids are not refused by Parse, so later ones are unreachable here. The pointer lasts
// only until listQuest changes.
const QuestData* QuestDatabase::Find(QuestID id) const {
  const auto found =
      std::find_if(listQuest.begin(), listQuest.end(), [&](const QuestData& row) { return row.id == id; });
  return found == listQuest.end() ? nullptr : &*found;
}

}  // namespace progression
