/*
 * Turns the catalogue's JSON text into rows and maps achievement ids to and from their names.
 * Parse hands each element of the list to ReadRow and keeps what comes back; a row that throws
 * costs only itself. The table lives in a per-engine slot that Of hands out by reference, so rows
 * taken from it must not be used after an Install.
 */
#include "progression/achievements/achievement_database.h"

#include <array>
#include <set>
#include <stdexcept>
#include <utility>

#include "economy/data/table_json.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "progression/quests/quest_database.h"
#include "shell/core/designer_table.h"
#include "shell/profile/prefs_codec.h"

namespace progression {
namespace {

using shell::Json;

// Indexed by the enum's number, so the order must follow AchievementId: entry 3 is
// BirdBranchTheme5, whose value is 3. A list shorter than kAchievementIdCount still compiles and
// leaves empty names at the end.
constexpr std::array<std::string_view, kAchievementIdCount> kNames = {
    "Pass100LevelCampaign", "Pass500LevelCampaign", "Pass1000LevelCampaign", "BirdBranchTheme5",
    "BirdBranchTheme10",    "UpdateBirdStar1",      "UpdateBirdStar2",       "UpdateBirdStar3",
    "UpdateBirdStar4",      "UpdateBirdStar5",      "OwnDecorPack1",         "OwnDecorPack2",
    "OwnDecorPack3",        "OwnDecorPack4",        "OwnDecorPack5",         "OwnDecorPack6",
    "OwnDecorPack7",        "OwnDecorPack8",        "MaxHappyScore100",      "MaxHappyScore500",
    "MaxHappyScore1000"};

// Throws on a missing or unknown id and on rewards that are not a list, which Parse catches. Icon,
// text and rewards may be absent and then stay empty.
AchievementData ReadRow(const Json& row) {
  AchievementData data;
  const std::string id = row.at("id").get<std::string>();
  const std::optional<AchievementId> kind = AchievementIdFromName(id);
  if (!kind) throw std::invalid_argument("id names no achievement: \"" + id + "\"");
  data.id = *kind;
  data.icon = row.value("icon", std::string());
  data.textDescription = row.value("textDescription", std::string());
  if (const auto rewards = row.find("achievementRewards"); rewards != row.end()) {
    if (!rewards->is_array()) throw std::invalid_argument("achievementRewards is not a list");
    for (const Json& reward : *rewards) data.achievementRewards.push_back(ReadRewardRow(reward));
  }
  return data;
}

using TableSlot = shell::DesignerTableSlot<AchievementDatabase>;

}  // namespace

std::string_view AchievementIdName(AchievementId id) {
  // A negative id wraps to a huge index, so one comparison covers both ends: -1 and 21 each give
  // an empty name.
  const auto index = static_cast<size_t>(id);
  return index < kNames.size() ? kNames[index] : std::string_view();
}

std::optional<AchievementId> AchievementIdFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<AchievementId>(i);
  }
  return std::nullopt;
}

const AchievementDatabase& AchievementDatabase::Of(engine::Engine& engine) {
  return engine.Extension<TableSlot>().table;
}

void AchievementDatabase::Install(engine::Engine& engine, AchievementDatabase table) {
  engine.Extension<TableSlot>().table = std::move(table);
}

// Returns nothing only when the document as a whole is unusable; bad rows just shorten the table
// and leave error alone.
std::optional<AchievementDatabase> AchievementDatabase::Parse(std::string_view text, std::string* error) {
  const std::optional<Json> document = economy::table_json::ParseTableDocument(text, "allData", error);
  if (!document) return std::nullopt;
  const Json* list = &document->at("allData");
  AchievementDatabase table;
  std::set<AchievementId> ids;
  for (size_t i = 0; i < list->size(); ++i) {
    try {
      AchievementData data = ReadRow((*list)[i]);
      // Of two good rows with one id the earlier stays. A row that failed in ReadRow has not
      // claimed its id.
      if (!ids.insert(data.id).second) throw std::invalid_argument("the id repeats an earlier row's");
      table.allData.push_back(std::move(data));
    } catch (const std::exception& failure) {
      engine::Log::Error(engine::Log::Line(kResourceName, ": row ", i, " left out (", failure.what(), ")"));
    }
  }
  return table;
}

}  // namespace progression
