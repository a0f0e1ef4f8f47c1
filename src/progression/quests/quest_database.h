#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/data/json.h"
#include "shell/core/event_id.h"
#include "shell/popups/gift_reward_show.h"

namespace engine {
class Engine;
}

namespace progression {

enum class QuestID : int {
  Feeding = 0,
  Shower = 1,
  Grooming = 2,
  PlayMusic = 3,
  Update = 4,
  UpStar = 5,
  Unlock = 6,
  Awake = 7,
  Defuse = 8,
  PassLevel = 9,
  OpenChest = 10,
};

// What a condition counts; the same names and values as the quests.
enum class QuestConditionId : int {
  Feeding = 0,
  Shower = 1,
  Grooming = 2,
  PlayMusic = 3,
  Update = 4,
  UpStar = 5,
  Unlock = 6,
  Awake = 7,
  Defuse = 8,
  PassLevel = 9,
  OpenChest = 10,
};
inline constexpr int kQuestConditionCount = 11;

// How long a quest lives, up to the local midnight after that many days.
enum class QuestTimeExpire : int {
  OneDay = 0,
  ThreeDay = 1,
  FiveDay = 2,
  OneWeek = 3,
  OneMonth = 4,
  OneYear = 5,
  // The row's own `days`.
  Any = 1000,
};

std::string_view QuestIDName(QuestID id);
std::optional<QuestID> QuestIDFromName(std::string_view name);
std::string_view QuestTimeExpireName(QuestTimeExpire lifetime);
std::optional<QuestTimeExpire> QuestTimeExpireFromName(std::string_view name);
// The progress event a condition listens to: 1001 + the condition's value.
shell::EventID QuestConditionToEventId(QuestConditionId condition);

// A reward line of a designer table: {"type", "amount"} or {"type",
// "isRange", "minAmount", "maxAmount"}, the kind by name; throws for a line
// naming no kind, an amount below 1 or an empty range.
shell::GiftRewardShow ReadRewardRow(const engine::OrderedJson& row);

// One counting condition of a quest row: its target is `amount`, or a fresh
// draw from [minAmount, maxAmount) at every read when it is a range.
struct QuestCondition {
  QuestConditionId id = QuestConditionId::Feeding;
  bool isRange = false;
  int minAmount = 0;
  int maxAmount = 0;
  int amount = 0;

  int Amount() const;
  void SetAmount(int value) { amount = value; }
};

// One row of the quest table.
struct QuestData {
  QuestID id = QuestID::Feeding;
  std::string icon;
  // A localisation key; its text holds {0} for the quest's whole target.
  std::string textDescription;
  QuestTimeExpire questTimeExpire = QuestTimeExpire::OneDay;
  // The lifetime of an Any row, in days.
  float days = 0;
  std::vector<QuestCondition> questConditions;
  std::vector<shell::GiftRewardShow> questRewards;

  // The lifetime as a span (0 for a value the table does not know).
  device::Ticks TimeExpire() const;
};

// The quest table "tables/QuestDatabase": {"listQuest": [{"id", "icon",
// "textDescription", "questTimeExpire", "days", "questConditions": [{"id",
// "isRange", "minAmount", "maxAmount", "amount"}], "questRewards": [{"type",
// "amount" | "isRange", "minAmount", "maxAmount"}]}]}, kinds and ids by
// name. A row naming no quest, condition, lifetime or reward kind, with no
// condition, a target below 1 or an empty range, is left out with one log
// line naming the table and the row.
class QuestDatabase {
 public:
  static constexpr std::string_view kResourceName = "tables/QuestDatabase";

  std::vector<QuestData> listQuest;

  // The engine's table, loaded on first use unless one was installed.
  static const QuestDatabase& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, QuestDatabase table);
  static std::optional<QuestDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The first row with that id, or nullptr.
  const QuestData* Find(QuestID id) const;
};

}  // namespace progression
